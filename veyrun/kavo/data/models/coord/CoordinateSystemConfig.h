#pragma once

#include <optional>
#include <variant>

#include <QString>

#include "utils/Result.h"

namespace kavo {

// The ".cs" file stores every enumeration by its position.
enum class EllipsoidType { beijing54, cgcs2000, wgs84, xian80, customized };
enum class ProjectionType { gauss3, gauss6, gauss, utm };
enum class DatumModelType { none, bursa };
enum class XyFittingType { none, fourParam };
enum class HeightFittingType { none, fixed, linear, quadratic };

struct Ellipsoid {
  EllipsoidType type = EllipsoidType::customized;
  double a = 6378140.0;
  double fOfReciprocal = 298.0;

  // The standard ellipsoid of a type.
  [[nodiscard]] static Ellipsoid ofType(EllipsoidType type);
  // A changed ellipsoid is always a customized one.
  [[nodiscard]] Ellipsoid copyWith(std::optional<double> a = {},
                                   std::optional<double> fOfReciprocal = {}) const;
  [[nodiscard]] QString debugText() const;
  bool operator==(const Ellipsoid&) const = default;
};

struct Projection {
  ProjectionType type = ProjectionType::gauss3;
  double averageLatitude = 0.0;
  double centralMeridian = 0.0;
  double eastwardConstantM = 500000.0;
  double northwardConstantM = 0.0;
  bool hasZoneId = false;
  double projectionPlaneHeightM = 0.0;
  double scale = 1.0;
  bool xIsNorthward = true;
  bool yIsEastward = true;

  struct Changes {
    std::optional<ProjectionType> type = {};
    std::optional<double> averageLatitude = {};
    std::optional<double> centralMeridian = {};
    std::optional<double> eastwardConstantM = {};
    std::optional<double> northwardConstantM = {};
    std::optional<bool> hasZoneId = {};
    std::optional<double> projectionPlaneHeightM = {};
    std::optional<double> scale = {};
    std::optional<bool> xIsNorthward = {};
    std::optional<bool> yIsEastward = {};
  };
  [[nodiscard]] Projection copyWith(const Changes& changes) const;
  [[nodiscard]] QString debugText() const;
  bool operator==(const Projection&) const = default;
};

// The parameter record of a group that is switched off.
struct NoParameter {
  bool operator==(const NoParameter&) const = default;
};

// Bursa-Wolf: translations in metres, rotations in arc seconds, scale in parts per million.
struct SevenParameter {
  double dX = 0.0, dY = 0.0, dZ = 0.0, rX = 0.0, rY = 0.0, rZ = 0.0, k = 0.0;
  [[nodiscard]] QString debugText() const;
  bool operator==(const SevenParameter&) const = default;
};

// Plane fitting: translations in metres, rotation in decimal degrees, scale factor.
struct FourParameter {
  double dX = 0.0, dY = 0.0, r = 0.0, k = 1.0;
  bool operator==(const FourParameter&) const = default;
};

struct HeightFittingParameter {
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0, e = 0.0, f = 0.0, x0 = 0.0, y0 = 0.0;
  bool operator==(const HeightFittingParameter&) const = default;
};

struct DatumModel {
  DatumModelType type = DatumModelType::none;
  std::variant<NoParameter, SevenParameter> parameter;
  [[nodiscard]] static DatumModel switchedOn() { return {DatumModelType::bursa, SevenParameter{}}; }
  [[nodiscard]] DatumModel copyWith(
      std::optional<DatumModelType> type,
      std::optional<std::variant<NoParameter, SevenParameter>> parameter = {}) const;
  [[nodiscard]] QString debugText() const;
  bool operator==(const DatumModel&) const = default;
};

struct XyFitting {
  XyFittingType type = XyFittingType::none;
  std::variant<NoParameter, FourParameter> parameter;
  [[nodiscard]] static XyFitting switchedOn() {
    return {XyFittingType::fourParam, FourParameter{}};
  }
  [[nodiscard]] XyFitting copyWith(
      std::optional<XyFittingType> type,
      std::optional<std::variant<NoParameter, FourParameter>> parameter = {}) const;
  bool operator==(const XyFitting&) const = default;
};

struct HeightFitting {
  HeightFittingType type = HeightFittingType::none;
  std::variant<NoParameter, HeightFittingParameter> parameter;
  [[nodiscard]] static HeightFitting switchedOn() {
    return {HeightFittingType::quadratic, HeightFittingParameter{}};
  }
  [[nodiscard]] HeightFitting copyWith(
      std::optional<HeightFittingType> type,
      std::optional<std::variant<NoParameter, HeightFittingParameter>> parameter = {}) const;
  bool operator==(const HeightFitting&) const = default;
};

enum class CsFormatCode { indexOutOfRange, numberFormat };

// A project's whole coordinate system, kept as the six-line ".cs" text that the outside
// transformation service reads: that text is a contract and is written exactly.
struct CoordinateSystemConfig {
  Ellipsoid srcEllipsoid;
  Ellipsoid targetEllipsoid;
  Projection projection;
  DatumModel datumModel;
  XyFitting xyFitting;
  HeightFitting heightFitting;

  [[nodiscard]] static CoordinateSystemConfig defaultConfig();
  [[nodiscard]] QString toConfigString() const;
  // Nothing partial: a missing line or field, or a field that is not a number, fails.
  [[nodiscard]] static veyrun::Result<CoordinateSystemConfig, CsFormatCode> fromString(
      const QString& text);

  struct Changes {
    std::optional<Ellipsoid> srcEllipsoid = {};
    std::optional<Ellipsoid> targetEllipsoid = {};
    std::optional<Projection> projection = {};
    std::optional<DatumModel> datumModel = {};
    std::optional<XyFitting> xyFitting = {};
    std::optional<HeightFitting> heightFitting = {};
  };
  [[nodiscard]] CoordinateSystemConfig copyWith(const Changes& changes) const;
  bool operator==(const CoordinateSystemConfig&) const = default;
};

// How a coordinate point was obtained; points store the name.
enum class CoordinateSystemType { BLH, ECEF, ENU };
[[nodiscard]] QString nameOf(CoordinateSystemType type);
// The type a text names in any letter case ("enu" is ENU), or none.
[[nodiscard]] std::optional<CoordinateSystemType> coordinateSystemTypeFromString(
    const QString& text);

enum class PointType { measuring, control, input, baseStation };
[[nodiscard]] QString nameOf(PointType type);
[[nodiscard]] std::optional<PointType> pointTypeFromName(const QString& name);

}  // namespace kavo
