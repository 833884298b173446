/*
 * Converts between PCL field type codes and the SIZE and TYPE entries of a PCD header, and works
 * out which bytes of a point the fields cover. elementSize underlies the layout half: planesOf and
 * fieldOutsidePoint both multiply it by a field's count. planesOf checks no bounds itself, so
 * fieldOutsidePoint has to pass before bytes are copied by its planes.
 */
#include "pcd/PointFieldLayout.h"

#include <cctype>

namespace pcl::ovio {

std::uint32_t elementSize(std::uint8_t type) {
  switch (type) {
    case pcl::PCLPointField::INT8:
    case pcl::PCLPointField::UINT8:
    case pcl::PCLPointField::BOOL:
      return 1;
    case pcl::PCLPointField::INT16:
    case pcl::PCLPointField::UINT16:
      return 2;
    case pcl::PCLPointField::INT32:
    case pcl::PCLPointField::UINT32:
    case pcl::PCLPointField::FLOAT32:
      return 4;
    case pcl::PCLPointField::FLOAT64:
    case pcl::PCLPointField::INT64:
    case pcl::PCLPointField::UINT64:
      return 8;
    default:
      // A field of unknown type thus gets a plane of zero bytes, and fieldOutsidePoint tests only
      // its offset.
      return 0;
  }
}

char typeLetter(std::uint8_t type) {
  switch (type) {
    case pcl::PCLPointField::INT8:
    case pcl::PCLPointField::INT16:
    case pcl::PCLPointField::INT32:
    case pcl::PCLPointField::INT64:
      return 'I';
    case pcl::PCLPointField::UINT8:
    case pcl::PCLPointField::UINT16:
    case pcl::PCLPointField::UINT32:
    case pcl::PCLPointField::UINT64:
      return 'U';
    case pcl::PCLPointField::FLOAT32:
    case pcl::PCLPointField::FLOAT64:
      return 'F';
    case pcl::PCLPointField::BOOL:
      return 'B';
    default:
      return '?';
  }
}

std::uint8_t typeFromHeader(std::int64_t size, char letter) {
  // toupper is undefined for negative values other than EOF, and a signed char can hold them,
  // hence the cast.
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  switch (size) {
    case 1:
      if (upper == 'I') return pcl::PCLPointField::INT8;
      if (upper == 'U') return pcl::PCLPointField::UINT8;
      if (upper == 'B') return pcl::PCLPointField::BOOL;
      break;
    case 2:
      if (upper == 'I') return pcl::PCLPointField::INT16;
      if (upper == 'U') return pcl::PCLPointField::UINT16;
      break;
    case 4:
      if (upper == 'I') return pcl::PCLPointField::INT32;
      if (upper == 'U') return pcl::PCLPointField::UINT32;
      if (upper == 'F') return pcl::PCLPointField::FLOAT32;
      break;
    case 8:
      if (upper == 'I') return pcl::PCLPointField::INT64;
      if (upper == 'U') return pcl::PCLPointField::UINT64;
      if (upper == 'F') return pcl::PCLPointField::FLOAT64;
      break;
    default:
      break;
  }
  return unknownFieldType;
}

bool isPaddingField(const pcl::PCLPointField& field) {
  return field.name == "_";
}

std::vector<FieldPlane> planesOf(const std::vector<pcl::PCLPointField>& fields) {
  std::vector<FieldPlane> planes;
  planes.reserve(fields.size());
  for (const pcl::PCLPointField& field : fields) {
    // Skipping padding shifts the indexes: fields x, _ and rgb give planes 0 and 1, so plane i
    // need not be field i.
    if (isPaddingField(field)) continue;
    planes.push_back({field.offset, elementSize(field.datatype) * field.count});
  }
  return planes;
}

std::optional<std::string> fieldOutsidePoint(const std::vector<pcl::PCLPointField>& fields,
                                             std::uint32_t pointStep) {
  for (const pcl::PCLPointField& field : fields) {
    // Widened to 64 bits before the arithmetic: in 32 bits, offset 4294967295 plus 4 bytes would
    // wrap to 3 and pass.
    const std::uint64_t end =
        std::uint64_t{field.offset} + std::uint64_t{elementSize(field.datatype)} * field.count;
    // Ending exactly at pointStep fits: a FLOAT32 at offset 12 of a 16-byte point ends at 16.
    if (end > pointStep) return field.name;
  }
  return std::nullopt;
}

}  // namespace pcl::ovio
