// Builds the flag pictures of the country table for the app's resources: for each alpha-2 code,
// assets/flags/<code>.png (the packaged 16 x 11 flag, or a neutral picture we draw where the
// package has none) and assets/round_flags/<code>.png (the same flag cut to a circle for the
// country list, scaled up smoothly so it stays clean at list size).
//
// usage: make_flag_images <packaged flags folder> <output folder> <code>...
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

constexpr int flagWidth = 16;
constexpr int flagHeight = 11;
constexpr int roundSize = 64;

QImage placeholderFlag() {
  QImage image(flagWidth, flagHeight, QImage::Format_ARGB32);
  image.fill(QColor(0xe0, 0xe0, 0xe0));
  QPainter painter(&image);
  painter.setPen(QColor(0x9e, 0x9e, 0x9e));
  painter.drawRect(0, 0, flagWidth - 1, flagHeight - 1);
  return image;
}

QImage roundFlag(const QImage& flag) {
  // Cover the circle: scale the short side to the circle's size and cut the long side.
  const QImage scaled =
      flag.scaled(roundSize, roundSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QImage round(roundSize, roundSize, QImage::Format_ARGB32_Premultiplied);
  round.fill(Qt::transparent);
  QPainter painter(&round);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(0, 0, roundSize, roundSize);
  painter.setClipPath(circle);
  painter.drawImage((roundSize - scaled.width()) / 2, (roundSize - scaled.height()) / 2, scaled);
  return round;
}

bool copyOrDraw(const QString& packaged, const QString& target, QImage& flag) {
  if (QFile::exists(packaged)) {
    QFile::remove(target);
    return QFile::copy(packaged, target) && flag.load(packaged);
  }
  flag = placeholderFlag();
  return flag.save(target, "PNG");
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    err << "usage: make_flag_images <packaged flags folder> <output folder> <code>...\n";
    return 2;
  }
  const QDir packaged(args.at(1));
  const QDir output(args.at(2));
  if (!output.mkpath(QStringLiteral("assets/flags")) ||
      !output.mkpath(QStringLiteral("assets/round_flags"))) {
    err << "cannot make the flag folders in " << output.path() << '\n';
    return 1;
  }
  for (const QString& code : args.mid(3)) {
    const QString name = code.toLower() + QStringLiteral(".png");
    const QString flagFile = output.filePath(QStringLiteral("assets/flags/") + name);
    const QString roundFile = output.filePath(QStringLiteral("assets/round_flags/") + name);
    QImage flag;
    if (!copyOrDraw(packaged.filePath(name), flagFile, flag) ||
        !roundFlag(flag).save(roundFile, "PNG")) {
      err << "cannot write the flag of " << code << " in " << output.path() << '\n';
      return 1;
    }
  }
  return 0;
}
