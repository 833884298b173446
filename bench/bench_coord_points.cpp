// The coordinate point screens: refilling the point grid with 1,000 and with 10,000 points (the
// list's own refill on its state manager) against a plain QAbstractTableModel reset with the
// same cell texts, each shown by the same TableView until a frame is drawn; and loading one
// 1194 x 834 view of tiles from a loopback tile server through the tile-map item, against bare
// QNetworkAccessManager GETs of the same tiles. Run under xvfb-run or offscreen.
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "kavo/ui/common/DataGridStateManager.h"
#include "kavo/ui/coord/CoordRepositoryBloc.h"
#include "kavo/ui/coord/TileServerStandIn.h"
#include "kavo/ui/coord/maps/TileMapItem.h"
#include "kavo/ui/coord/maps/TileServer.h"

namespace {

using kavo::CoordPoint;

// Builds the same points on each call, so both refill benchmarks start from equal data. Each point
// differs from the last in every field but its type: point 9999 lies at 22.59999, 114.09999 with
// height 10009 and easting 509999.
std::vector<CoordPoint> points(int count) {
  std::vector<CoordPoint> out;
  for (int i = 0; i < count; ++i) {
    CoordPoint p;
    p.id = QStringLiteral("point-%1").arg(i);
    p.name = QStringLiteral("P%1").arg(i);
    p.type = QStringLiteral("measuring");
    p.blh = kavo::BlhCoord{22.5 + i * 1e-5, 114.0 + i * 1e-5, 10.0 + i};
    p.enu = kavo::EnuCoord{500000.0 + i, 2500000.0 + i, 10.0 + i};
    out.push_back(p);
  }
  return out;
}

// The same texts as plain rows, reset at once.
class PlainTableModel final : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& = {}) const override { return int(rows.size()); }
  // Must not exceed the number of texts textsOf puts in a row, one for each entry of
  // CoordRepositoryBloc::columns(), because data() uses the column as an index into that list.
  int columnCount(const QModelIndex& = {}) const override { return 9; }
  // The role is ignored: whichever role the view asks for, the answer is the cell's text.
  QVariant data(const QModelIndex& index, int) const override {
    return rows[size_t(index.row())][index.column()];
  }
  // The name has to match the delegate's required property cellText in Table::show, which the view
  // fills by role name.
  QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole + 1, "cellText"}}; }
  // The swap sits between the begin and end calls, so the view drops its old indexes before the
  // rows change and reads the new ones afterwards.
  void reset(std::vector<QStringList> next) {
    beginResetModel();
    rows = std::move(next);
    endResetModel();
  }

 private:
  std::vector<QStringList> rows;
};

// Makes each cell text with the app's own rowOf and textOf, in column order, so that the plain
// model shows what the grid shows.
std::vector<QStringList> textsOf(const std::vector<CoordPoint>& pts) {
  const auto columns = kavo::CoordRepositoryBloc::columns();
  std::vector<QStringList> out;
  out.reserve(pts.size());
  for (const CoordPoint& p : pts) {
    const QVariantMap row = kavo::CoordRepositoryBloc::rowOf(p);
    QStringList texts;
    for (const auto& c : columns) texts << kavo::DataGridStateManager::textOf(row.value(c.field));
    out.push_back(texts);
  }
  return out;
}

// One TableView showing whichever model is set, drawn by grabbing the window.
struct Table {
  // Declared before item, so item is destroyed first, while the window and the QML engine it was
  // created with still exist.
  QQuickView view;
  std::unique_ptr<QQuickItem> item;
  Table() { view.resize(1194, 834); }
  // The context property must be set before the component is created, because the QML text binds
  // its model to gridModel.
  void show(QObject* model) {
    view.rootContext()->setContextProperty(QStringLiteral("gridModel"), model);
    QQmlComponent component(view.engine());
    // Nine columns of 122 make 1098 pixels and fit the width of 1194; 834 / 40 shows about 21
    // rows. TableView creates delegates for the visible cells, so drawing costs much the same for
    // 1,000 and 10,000 points.
    component.setData(
        "import QtQuick\nTableView { width: 1194; height: 834; model: gridModel;"
        " columnWidthProvider: () => 122; rowHeightProvider: () => 40;"
        " delegate: Text { required property string cellText; text: cellText;"
        " textFormat: Text.PlainText } }",
        QUrl());
    // The caller owns what create() returns, hence the unique_ptr. setParentItem sets the visual
    // parent, without which the table would not be drawn in the window.
    item.reset(qobject_cast<QQuickItem*>(component.create(view.rootContext())));
    if (item) item->setParentItem(view.contentItem());
  }
  // grabWindow renders a frame before it returns, so the time of a refill includes showing it.
  void draw() { benchmark::DoNotOptimize(view.grabWindow()); }
};

void oursRefill(benchmark::State& state) {
  const auto pts = points(int(state.range(0)));
  // The grid is declared before the table, so the view is gone before the model it shows is
  // destroyed.
  kavo::DataGridStateManager grid(kavo::CoordRepositoryBloc::columns());
  Table table;
  table.show(&grid);
  for (auto _ : state) {
    kavo::CoordRepositoryBloc::fill(grid, pts);
    table.draw();
  }
}

void referenceRefill(benchmark::State& state) {
  const auto pts = points(int(state.range(0)));
  PlainTableModel model;
  Table table;
  table.show(&model);
  for (auto _ : state) {
    // The texts are made inside the timed loop because fill() on the other side also starts from
    // the bare points.
    model.reset(textsOf(pts));
    table.draw();
  }
}

// Asks a map item that is set up but not shown which tiles it wants. Size, position, zoom and
// templates must equal those in oursTiles, or the number of addresses would not match the tiles
// that map loads.
QStringList viewAddresses(const kavo::test::TileServerStandIn& server) {
  kavo::TileServer tiles(server.base());
  kavo::TileMapItem probe;
  probe.setSize({1194, 834});
  probe.setLatitude(22.61667);
  probe.setLongitude(114.06667);
  probe.setZoom(18);
  probe.setSubdomains(kavo::TileServer::subdomains());
  probe.setLayerTemplates(
      {tiles.url(kavo::LayerType::satellite), tiles.url(kavo::LayerType::mark)});
  return probe.wantedAddresses();
}

void oursTiles(benchmark::State& state) {
  kavo::test::TileServerStandIn server;
  const QStringList wanted = viewAddresses(server);
  for (const QString& address : wanted) server.serve(QUrl(address).path());
  kavo::TileServer tiles(server.base());
  for (auto _ : state) {
    // A new item for each iteration, so the count of loaded tiles starts again.
    kavo::TileMapItem map;
    map.setSize({1194, 834});
    map.setLatitude(22.61667);
    map.setLongitude(114.06667);
    map.setZoom(18);
    map.setSubdomains(kavo::TileServer::subdomains());
    map.setLayerTemplates(
        {tiles.url(kavo::LayerType::satellite), tiles.url(kavo::LayerType::mark)});
    // Loading moves on through this thread's event loop, so the wait has to process events; it
    // ends when the loaded count reaches the wanted count.
    while (map.loadedTiles() < wanted.size()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
  }
}

void referenceTiles(benchmark::State& state) {
  kavo::test::TileServerStandIn server;
  const QStringList wanted = viewAddresses(server);
  for (const QString& address : wanted) server.serve(QUrl(address).path());
  // One manager serves all iterations, so its open connections can be used again.
  QNetworkAccessManager network;
  for (auto _ : state) {
    int done = 0;
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    for (const QString& address : wanted) {
      // The caller must delete the reply. Connecting after get() misses nothing, as finished is
      // delivered from the event loop; it also comes for a failed GET, so done counts ended
      // requests.
      replies.emplace_back(network.get(QNetworkRequest{QUrl(address)}));
      QObject::connect(replies.back().get(), &QNetworkReply::finished, [&done] { ++done; });
    }
    while (done < wanted.size()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    for (auto& reply : replies) benchmark::DoNotOptimize(reply->readAll());
  }
}

BENCHMARK(oursRefill)
    ->Name("ours/refill grid")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(referenceRefill)
    ->Name("reference/refill grid")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(oursTiles)->Name("ours/load one view of tiles")->Unit(benchmark::kMillisecond);
BENCHMARK(referenceTiles)->Name("reference/load one view of tiles")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("kavo.*.debug=false"));
  benchmark::Initialize(&argc, argv);
  // The refills run with two arguments under one name, so the key has to tell 1000 from 10000.
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::full);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printMatchingRatios(recorder, "time");
  return 0;
}
