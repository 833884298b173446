#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "kavo/ui/coord/system/CoordSystemBloc.h"
#include "kavo/ui/coord/system/ParameterRows.h"

namespace kavo {

// The DMS text an input field starts with: seconds rounded to the four decimals the DMS
// input allows, carried into minutes and degrees ("000:00:30" for 1/120 of a degree).
[[nodiscard]] QString dmsFieldText(double degrees);
// The exact DMS text the read-only pages show.
[[nodiscard]] QString dmsViewText(double degrees);

[[nodiscard]] QString getEllipsoidTypeName(EllipsoidType type);
[[nodiscard]] QString projectionTypeText(ProjectionType type);
// The type menu's entries, in this order; `gauss` is never offered.
[[nodiscard]] std::vector<ProjectionType> getProjectionTypeOptions();
[[nodiscard]] QString getDatumModelTypeName(DatumModelType type);
[[nodiscard]] QString getXyFittingTypeName(XyFittingType type);
[[nodiscard]] QString getHeightFittingTypeName(HeightFittingType type);

// One tab of the editor: its rows drawn from the editor's state, and the event each change
// of a row sends. An input field takes its text from the state when it is made and then
// keeps what the operator types; a new generation of the state makes every field anew.
class ParameterPage {
 public:
  explicit ParameterPage(bool createMode) : createMode(createMode) {}
  virtual ~ParameterPage() = default;
  ParameterPage(const ParameterPage&) = delete;
  ParameterPage& operator=(const ParameterPage&) = delete;

  [[nodiscard]] std::vector<ParameterRow> rows(const CoordSystemState& state);
  // The operator's text for a field; the event to send, none when the text does not convert.
  [[nodiscard]] std::optional<CoordSystemEvent> edit(const CoordSystemState& state,
                                                     const QString& key, const QString& text);
  [[nodiscard]] virtual std::optional<CoordSystemEvent> toggle(const CoordSystemState& state,
                                                               const QString& key, bool on);
  [[nodiscard]] virtual std::optional<CoordSystemEvent> choose(const CoordSystemState& state,
                                                               const QString& key, int index);
  // Makes a field anew with this text (its delegate too).
  void replaceText(const QString& key, const QString& text);

 protected:
  [[nodiscard]] virtual std::vector<ParameterRow> layout(const CoordSystemState& state) = 0;
  [[nodiscard]] virtual std::optional<CoordSystemEvent> changed(const CoordSystemState& state,
                                                                const QString& key,
                                                                const QString& text) = 0;
  // Runs after the fields have their texts, before the rows go out.
  virtual void align(const CoordSystemState&) {}
  [[nodiscard]] std::optional<QString> ownText(const QString& key) const;

  const bool createMode;

 private:
  std::map<QString, QString> texts;
  std::map<QString, int> revisions;
  std::set<QString> shown;
  std::optional<int> generation;
  int epoch = 0;
};

class EllipsoidParameterPage final : public ParameterPage {
 public:
  using ParameterPage::ParameterPage;
  enum class Side { source, target };
  // After the dialog replaced an ellipsoid: its editable fields start empty again.
  void remake(Side side);

 protected:
  std::vector<ParameterRow> layout(const CoordSystemState& state) override;
  std::optional<CoordSystemEvent> changed(const CoordSystemState& state, const QString& key,
                                          const QString& text) override;
};

class ProjectionParameterPage final : public ParameterPage {
 public:
  using ParameterPage::ParameterPage;
  std::optional<CoordSystemEvent> toggle(const CoordSystemState& state, const QString& key,
                                         bool on) override;
  std::optional<CoordSystemEvent> choose(const CoordSystemState& state, const QString& key,
                                         int index) override;
  // A central meridian the editor worked out: the field shows it.
  void showMeridian(double degrees);

 protected:
  std::vector<ParameterRow> layout(const CoordSystemState& state) override;
  std::optional<CoordSystemEvent> changed(const CoordSystemState& state, const QString& key,
                                          const QString& text) override;
  void align(const CoordSystemState& state) override;
};

class ModelParameterPage final : public ParameterPage {
 public:
  using ParameterPage::ParameterPage;
  std::optional<CoordSystemEvent> toggle(const CoordSystemState& state, const QString& key,
                                         bool on) override;

 protected:
  std::vector<ParameterRow> layout(const CoordSystemState& state) override;
  std::optional<CoordSystemEvent> changed(const CoordSystemState& state, const QString& key,
                                          const QString& text) override;
};

class XyFittingParameterPage final : public ParameterPage {
 public:
  using ParameterPage::ParameterPage;
  std::optional<CoordSystemEvent> toggle(const CoordSystemState& state, const QString& key,
                                         bool on) override;

 protected:
  std::vector<ParameterRow> layout(const CoordSystemState& state) override;
  std::optional<CoordSystemEvent> changed(const CoordSystemState& state, const QString& key,
                                          const QString& text) override;
};

class HeightFittingPage final : public ParameterPage {
 public:
  using ParameterPage::ParameterPage;
  std::optional<CoordSystemEvent> toggle(const CoordSystemState& state, const QString& key,
                                         bool on) override;

 protected:
  std::vector<ParameterRow> layout(const CoordSystemState& state) override;
  std::optional<CoordSystemEvent> changed(const CoordSystemState& state, const QString& key,
                                          const QString& text) override;
};

}  // namespace kavo
