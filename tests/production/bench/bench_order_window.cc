// The order window ("Laufende Aufträge") over large ERP exports: the median
// of several openings (the export read, the order list built and shown, the
// first order's lines taken out) beside the medians of reading the same
// file into memory and of reading it and cutting it into lines, the floors
// of the opening. Two exports: 100,000 orders of one line each, and 1,000
// lines under a header of 50,000 columns, where a click on an order is
// timed too. Times are the thread's processor time. Not a test: run build/bin/bench_order_window [runs].
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "production/fa_database.h"
#include "production/fa_project.h"
#include "production/order_data.h"
#include "production/order_dialog.h"
#include "settings/program_paths.h"
#include "support/bench_clock.h"

using namespace lx;

namespace {

const QByteArray kHeader =
    "Vorgang Nr.;FA Nr.;Name 1;Adr Nr.;Projekt;Lieferdatum;Artikelnr;Sollmenge;Bezeichnung 1;Starttag;Endtag";

QString WriteExport(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(ErpCsvDir());
    for (const QString &old : QDir(ErpCsvDir()).entryList({QStringLiteral("*.csv")}))
        QFile::remove(QDir(ErpCsvDir()).filePath(old));
    const QString path = QDir(ErpCsvDir()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

QByteArray Rows(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray::number(100000 + i) + ";" + QByteArray::number(500000 + i) + ";Kunde " +
               QByteArray::number(i % 977) + " GmbH;K-" + QByteArray::number(i % 977) +
               ";P-1;01.02.2027;FG " + QByteArray::number(200000 + i % 5000) +
               "-01 M1234;25;Schild;02.01.2027;05.01.2027\r\n";
    return out;
}

// The working thread's processor time: on a machine shared with builds the
// wall time swings with the load, this far less.
double Seconds(const std::function<void()> &work)
{
    const double start = bench::ThreadCpuMs();
    work();
    return (bench::ThreadCpuMs() - start) / 1e3;
}

struct Figures {
    std::vector<double> open, click, read, lines;
};

Figures Measure(const QString &path, int runs, int expectedOrders)
{
    Figures f;
    for (int r = 0; r < runs + 1; ++r) {
        const double read = Seconds([&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            if (file.readAll().isEmpty())
                std::exit(1);
        });
        const double lines = Seconds([&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            if (SplitCsvText(file.readAll()).size() < 2)
                std::exit(1);
        });
        TLudexOrderData order;
        TLudexFAProject article;
        TLudexFADataBase db;
        TLudexOrderDlg dialog(order, article, db);
        dialog.EditArticle = [] { return false; };
        const double open = Seconds([&] {
            if (!dialog.Prepare())
                std::exit(1);
        });
        if (dialog.OrderStringGrid->rowCount() != expectedOrders) {
            std::fprintf(stderr, "%d orders listed, %d expected\n", dialog.OrderStringGrid->rowCount(),
                         expectedOrders);
            std::exit(1);
        }
        const double clicked = Seconds([&] { dialog.OrderStringGrid->setCurrentCell(expectedOrders / 2, 0); });
        if (order.OrderLines.size() != 1) {
            std::fprintf(stderr, "the order clicked has %lld lines\n", qlonglong(order.OrderLines.size()));
            std::exit(1);
        }
        if (r == 0)
            continue; // the first round fills the file cache
        f.open.push_back(open);
        f.click.push_back(clicked);
        f.read.push_back(read);
        f.lines.push_back(lines);
    }
    return f;
}

void Print(const char *what, const Figures &f, int runs, bool withClick)
{
    std::printf("%s\n  open: %.3f s   reading the file: %.3f s   reading it into lines: %.3f s   ratio to the "
                "lines %.1f  (median of %d)\n",
                what, bench::Median(f.open), bench::Median(f.read), bench::Median(f.lines),
                bench::Median(f.open) / bench::Median(f.lines), runs);
    if (withClick)
        std::printf("  a click on an order: %.3f s\n", bench::Median(f.click));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir root;
    SetUserDataDirOverride(root.filePath(QStringLiteral("data")));

    const QString many = WriteExport(QStringLiteral("many.csv"), kHeader + "\r\n" + Rows(100000));
    std::printf("100,000 orders: %lld bytes\n", qlonglong(QFileInfo(many).size()));
    Print("100,000 orders of one line each", Measure(many, runs, 100000), runs, true);

    QByteArray wide = kHeader;
    for (int c = 0; c < 50000; ++c)
        wide += ";Spalte " + QByteArray::number(c);
    const QString columns = WriteExport(QStringLiteral("wide.csv"), wide + "\r\n" + Rows(1000));
    std::printf("1,000 orders under a header of 50,011 columns: %lld bytes\n", qlonglong(QFileInfo(columns).size()));
    Print("a header of 50,011 columns", Measure(columns, runs, 1000), runs, true);
    return 0;
}
