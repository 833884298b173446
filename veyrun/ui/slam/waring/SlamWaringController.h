#pragma once

#include <utility>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

#include "ui/slam/waring/WaringListModel.h"
#include "ui/slam/waring/listener/WaringListener.h"

namespace veyrun {

class WaringSources;

// A banner's warnings: the latest list of each source, the groups in the order of their first
// report, flattened into one list. Registered with both sources between onInit and onClose.
// UI thread only; the sources outlive it.
class SlamWaringController final : public QObject, public WaringListener {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("WorkPageParts opens it")
  Q_PROPERTY(bool hasWaring READ hasWaring NOTIFY waringsChanged)
  Q_PROPERTY(QString firstTitle READ firstTitle NOTIFY waringsChanged)
  Q_PROPERTY(bool firstTitleRich READ firstTitleRich NOTIFY waringsChanged)
  Q_PROPERTY(QColor firstColor READ firstColor NOTIFY waringsChanged)
  Q_PROPERTY(QObject* warings READ waringModel CONSTANT)

 public:
  explicit SlamWaringController(WaringSources& sources, QObject* parent = nullptr);
  ~SlamWaringController() override;

  void onInit();
  void onClose();
  void onUpdated(WaringGroup group, const WaringList& warings) override;

  [[nodiscard]] const WaringList& warings() const { return all; }
  [[nodiscard]] WaringPtr firstWaring() const { return all.empty() ? nullptr : all.front(); }
  [[nodiscard]] bool hasWaring() const { return !all.empty(); }
  [[nodiscard]] QString firstTitle() const;
  [[nodiscard]] bool firstTitleRich() const;
  [[nodiscard]] QColor firstColor() const;
  [[nodiscard]] QObject* waringModel() { return &model; }

 signals:
  void waringsChanged();

 private:
  WaringSources& sources;
  std::vector<std::pair<WaringGroup, WaringList>> byGroup;
  WaringList all;
  WaringListModel model;
  bool registered = false;
};

}  // namespace veyrun
