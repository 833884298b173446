#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "slam/models/SlamRecordPoint.h"

namespace veyrun {

// The entered coordinates of one control point; `index` is its record point's index.
struct GcpPoint {
  qint64 index = 0;
  QString name{};
  double x = 0;
  double y = 0;
  double z = 0;
  QString time{};

  // Points are the same point when their indexes are.
  bool operator==(const GcpPoint& other) const { return index == other.index; }
};

// The contents of one control-point file. `points` keeps insertion order, one per index.
struct GcpData {
  QString projection{};
  QString projectionName{};
  QString coordinateType{};
  std::vector<GcpPoint> points{};

  // Replaces the point of the same index where it stands, or adds it at the end.
  void put(GcpPoint point);
  [[nodiscard]] const GcpPoint* find(qint64 index) const;
  [[nodiscard]] bool isEmpty() const;
};

// A record point with the coordinates entered for it, each absent when none were.
struct GcpParameter {
  SlamRecordPoint recordPoint{};
  std::optional<double> x{};
  std::optional<double> y{};
  std::optional<double> z{};
};

}  // namespace veyrun
