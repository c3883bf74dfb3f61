// The print settings swept against the counters: every counter kind (own
// texts and list cells, read by a column assignment and by a table-column
// field) x copies x copy order x COUNTCOPIES x start label x sheet x range,
// on the PDF printer, in PDF output mode and on a CUPS queue, two prints
// each. What every label shows is recorded as it is drawn; the rules are
// the counters' own:
// - no value of a counter stands on two different labels (a label is one
//   row of one print, with its copies);
// - copies of a label share its value where the counter says so (the copies
//   counter, a global counter that does not count copies) and take values
//   of their own where it counts them (the label counters, a global counter
//   counting copies);
// - a global counter skips no number and its file holds the last one
//   issued; the print counter grows by the labels that went out;
// - a text of its own values (no column) shows value k on every copy of
//   the k-th label of the print, none past its values.
// Counter printing with order lines is swept the same way: every counter
// value of the quantity (or up to the end) on its labels, a line's copies
// in place of one label, the counters ending at the last value printed.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "output/output_dispatcher.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "model/sheet_matrix.h"
#include "pdf/pdf_object_painter.h"
#include "pdf/pdf_output.h"
#include "pdf/pdf_tools.h"
#include "platform/printer_service.h"
#include "printers/extra_print_runs.h"
#include "printers/print_run.h"
#include "render/painter.h"
#include "settings/global_counters.h"
#include "support/private_cupsd.h"
#include "texts/text_list_marks.h"

namespace lx::test {
namespace {

enum class SweepPath { PdfPrinter, PdfOutput, Queue };

// Where the counter stands and how a label reads it.
enum class SweepRead { OwnText, CellByColumn, CellByField, OwnValues };

// How the copies of one label take the counter's values.
enum class SweepCopies {
    Shared,        // one value for all copies of a label
    Own,           // every copy a value of its own
    ByCountCopies, // a global counter: shared unless it counts copies
};

struct SweepKind {
    const char *name;
    const char *field;
    SweepRead read;
    SweepCopies copies;
    bool global;
    bool copiesCounter = false; // the print counter counts its labels, not their copies
};

// Label counters start at 1, step 1, with no end: a value once only.
const SweepKind SweepKinds[] = {
    {"Global", "@#GLOBAL#@", SweepRead::OwnText, SweepCopies::ByCountCopies, true},
    {"Cnt3", "@#CNT3_1_0_1#@", SweepRead::OwnText, SweepCopies::Own, false},
    {"Cnt4", "@#CNT4_1_0_1#@", SweepRead::OwnText, SweepCopies::Own, false},
    {"Cnt5", "@#CNT5_1_0_1#@", SweepRead::OwnText, SweepCopies::Shared, false, true},
    {"Fcnt", "@#FCNT4_4_1_0_1#@", SweepRead::OwnText, SweepCopies::Own, false},
    // A counter in a cell counts per label as the same field in a text does.
    {"GlobalInCellsByColumn", "@#GLOBAL#@", SweepRead::CellByColumn, SweepCopies::ByCountCopies, true},
    {"GlobalInCellsByTlc", "@#GLOBAL#@", SweepRead::CellByField, SweepCopies::ByCountCopies, true},
    {"Cnt4InCellsByColumn", "@#CNT4_1_0_1#@", SweepRead::CellByColumn, SweepCopies::Own, false},
    {"Cnt4InCellsByTlc", "@#CNT4_1_0_1#@", SweepRead::CellByField, SweepCopies::Own, false},
    // No counter: the text's own values A to E, one for each of the first labels.
    {"OwnValues", "A B C D E", SweepRead::OwnValues, SweepCopies::Shared, false},
};
const QStringList SweepOwnValues = {"A", "B", "C", "D", "E"};

struct SweepSheet {
    const char *name;
    std::int32_t width, length; // the plate is 50 x 30 mm
};
const SweepSheet SweepSheets[] = {{"1 x 1", 5000, 3000}, {"2 x 4", 10000, 12000}};

struct SweepRange {
    const char *name;
    PrintRange range;
};
// Rows and pages from 2 to 4; the selection marks rows 1, 3 and 4.
const SweepRange SweepRanges[] = {{"All", PrintRange::All},
                                  {"Rows 2-4", PrintRange::Area},
                                  {"Pages 2-4", PrintRange::Pages},
                                  {"Selection", PrintRange::Selection}};
const int SweepMarkedRows[] = {1, 3, 4};

// 26 rows: pages 2 to 4 of 2 x 4 reach past the list, into its last page.
constexpr int SweepListRows = 26;
constexpr std::int32_t SweepGlobalStart = 500;

class SweepPdfPrinterOnly : public PrinterService {
public:
    QStringList PrinterNames() const override { return {QString::fromLatin1(PdfPrinterName)}; }
    QString DefaultPrinterName() const override { return QString::fromLatin1(PdfPrinterName); }
};

struct SweepSettings {
    int copies;
    std::uint8_t order;
    bool countCopies;
    const char *startLabel;
    const SweepSheet *sheet;
    const SweepRange *range;
};

std::string SweepCaseText(const SweepKind &kind, SweepPath path, const SweepSettings &s)
{
    std::ostringstream o;
    o << kind.name << " (" << kind.field << ")"
      << ", " << (path == SweepPath::PdfPrinter ? "Ludex PDF" : path == SweepPath::PdfOutput ? "PDF output" : "queue")
      << ", copies " << s.copies << ", order " << (s.order == 1 ? "1,1,1 2,2,2" : "1,2,3 1,2,3") << ", COUNTCOPIES "
      << s.countCopies << ", start label " << s.startLabel << ", " << s.sheet->name << ", " << s.range->name;
    return o.str();
}

// One copy as drawn: its row (column 1) and what its counter text showed.
struct SweepPiece {
    QString row, value;
    bool hasValue = false;
};

class PrintSettingsSweepTest : public OutputFixture,
                               public ::testing::WithParamInterface<std::tuple<SweepPath, int>> {
protected:
    SweepPath path = SweepPath::PdfPrinter;
    const SweepKind *kind = nullptr;
    SweepPdfPrinterOnly pdfPrinterOnly;
    PrinterService *previousService = nullptr;
    bool serviceSet = false;
    PrivateCupsd cupsd;
    TPDFTools tools;
    TGlobalCounterValues counter;
    // What was drawn, in order: 1 for the row text, 2 for the counter text, and its line.
    std::vector<std::pair<int, QString>> drawn;

    virtual const SweepKind *KindAt(int index) const { return &SweepKinds[index]; }

    void SetUp() override
    {
        OutputFixture::SetUp();
        path = std::get<0>(GetParam());
        kind = KindAt(std::get<1>(GetParam()));
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        TBMJob &job = *CurrentJob;
        job.Plate().Width = job.Plate().XR = 5000;
        job.Plate().Height = job.Plate().YR = 3000;
        job.FileName = root.filePath(QStringLiteral("Schild.qxf"));
        switch (path) {
        case SweepPath::PdfPrinter:
            previousService = SetPrinterService(&pdfPrinterOnly);
            serviceSet = true;
            job.PrinterName = QString::fromLatin1(PdfPrinterName);
            job.OutputMode = OutputMode::Printers;
            SheetRunState().PdfPrintSide = true;
            OutputPaths().PrintJobToPrinter = [] { return PrintJobToPrinter(); };
            break;
        case SweepPath::PdfOutput:
            options->PdfOptions.CREATESUBFOLDER = false;
            options->CreatePrintData = true;
            options->DirTemp = root.filePath(QStringLiteral("temp"));
            tools.SetTempFolder(options->DirTemp);
            InstallPdfPainterHooks([this] { return &tools; });
            job.OutputMode = OutputMode::Pdf;
            OutputState().PdfNumberingCheck = 0;
            OutputPaths().Pdf = [] { return RunPdfOutput(); };
            PrintAndCutFiles() = CopySavedPageUnchanged;
            break;
        case SweepPath::Queue: {
            if (PrivateCupsd::CupsdProgram().isEmpty())
                GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
            QString error;
            ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
            ASSERT_FALSE(cupsd.AddRawQueue(QStringLiteral("labels"), &error).isEmpty()) << error.toStdString();
            job.PrinterName = QStringLiteral("labels");
            job.OutputMode = OutputMode::Printers;
            SheetRunState().PdfPrintSide = true;
            OutputPaths().PrintJobToPrinter = [] { return PrintJobToPrinter(); };
            break;
        }
        }
        const QString folder = root.filePath(QStringLiteral("counters"));
        ASSERT_TRUE(QDir().mkpath(folder));
        options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
        options->GlobalCounters[0].Folder = folder;
        counter = options->GlobalCounters[0];

        // Group 1 shows the row, group 2 the counter.
        AddText(1, 200, QStringLiteral("1"));
        AddText(2, 1600, QString());
        if (kind->read == SweepRead::CellByColumn)
            job.Items(2).Name = QStringLiteral("2");
        PainterHooks.DrawTrueTypeText = [this](TBMObject &header, bool) {
            // Copies take group numbers of their own; the row text is the one of column 1.
            drawn.emplace_back(header.Name == QLatin1String("1") ? 1 : 2, header.Lines.value(0));
        };
    }
    void TearDown() override
    {
        cupsd.Stop();
        if (serviceSet)
            SetPrinterService(previousService);
        PrintAndCutFiles() = CopySavedPageUnchanged;
        PdfPaintHooks = TPdfPaintHooks();
        PainterHooks = TPainterHooks();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }

    void AddText(int group, std::int32_t y, const QString &name)
    {
        auto text = std::make_unique<TBMObject>();
        text->Kind = ObjectKind::DataHeader;
        text->FontType = FontKind::TrueType;
        text->TextFlags.Include(0);
        text->Group = group;
        text->Name = name;
        text->EngraveMode = 1;
        text->XL = 300;
        text->YL = y;
        text->XR = 4700;
        text->YR = y + 1000;
        text->Width = 4400;
        text->Height = 1000;
        CurrentJob->AddObject(std::move(text));
    }

    // Each case starts from the texts as typed; the two prints of a case
    // share what the first one leaves.
    void SetCounterText()
    {
        TBMObject &field = CurrentJob->Items(2);
        if (kind->read == SweepRead::CellByColumn)
            return;
        if (kind->read == SweepRead::OwnValues) {
            field.Lines = SweepOwnValues;
            field.Quantities = QStringList(SweepOwnValues.size(), QStringLiteral("1"));
            return;
        }
        field.Lines = QStringList{kind->read == SweepRead::OwnText ? QString::fromLatin1(kind->field)
                                                                   : QStringLiteral("@#TLC2#@")};
        field.Quantities = QStringList{QStringLiteral("1")};
    }

    void FillSweepList(int count = SweepListRows)
    {
        const bool inCells = kind->read == SweepRead::CellByColumn || kind->read == SweepRead::CellByField;
        std::vector<QStringList> rows;
        for (int r = 1; r <= count; ++r)
            rows.push_back({QString::number(r), QStringLiteral("R%1").arg(r),
                            inCells ? QString::fromLatin1(kind->field) : QStringLiteral("x")});
        FillList(rows);
    }

    std::int32_t StoredGlobal()
    {
        TGlobalCounterValues c = counter;
        ReadGlobalCounterFile(c, false);
        return c.StoredValue;
    }

    void RemovePdfFiles()
    {
        QDir pdf(options->PdfOptions.OutputDir);
        pdf.removeRecursively();
    }

    // Runs one case (both prints); gives the rules it broke, empty when none.
    std::string RunCase(const SweepSettings &s)
    {
        std::ostringstream broken;
        TBMJob &job = *CurrentJob;
        job.PrinterLayout.MaterialWidth = s.sheet->width;
        job.PrinterLayout.MaterialLength = s.sheet->length;
        job.PrintedCount = 0;
        options->CopyCount = s.copies;
        options->PrintSortMode = s.order;
        panel.range = s.range->range;
        panel.startValue = QStringLiteral("2");
        panel.lastValue = QStringLiteral("4");
        panel.startLabel = QString::fromLatin1(s.startLabel);
        counter.StoredValue = SweepGlobalStart;
        counter.CountCopies = s.countCopies;
        counter.NoOfDigits = 1;
        WriteGlobalCounterFile(counter);
        options->GlobalCounters[0].Loaded = false;
        SetCounterText();
        FillSweepList();
        if (s.range->range == PrintRange::Selection)
            for (const int r : SweepMarkedRows)
                MarkTextListRow(r);
        notifier.clear();
        RemovePdfFiles();

        const bool ownValues = kind->read == SweepRead::OwnValues;
        const bool sharedCopies = kind->copies == SweepCopies::Shared
                                  || (kind->copies == SweepCopies::ByCountCopies && !s.countCopies);
        // Value -> the labels ("print:row") and the copies that showed it.
        std::map<QString, std::set<QString>> labelsOf;
        std::map<QString, int> piecesOf;
        std::set<std::int32_t> globals;
        std::ostringstream shown;
        for (int print = 1; print <= 2; ++print) {
            drawn.clear();
            const std::int32_t printedBefore = job.PrintedCount;
            const OutputResult result = OutputJob(false);
            const bool queueIdle = path != SweepPath::Queue || cupsd.WaitUntilIdle();
            if (result != OutputResult::Done || !queueIdle) {
                broken << "print " << print << " ended " << int(result) << (queueIdle ? "" : ", the queue busy");
                for (const MessageBoxRequest &box : notifier.boxes())
                    broken << " [" << box.text.toStdString() << "]";
                if (path == SweepPath::Queue)
                    broken << "\n==== log of the private cupsd\n" << cupsd.Log(60).toStdString();
                return broken.str();
            }
            std::vector<SweepPiece> pieces;
            for (const auto &[group, line] : drawn) {
                if (group == 1) {
                    pieces.push_back({line, QString()});
                } else if (group == 2 && !pieces.empty() && !pieces.back().hasValue) {
                    pieces.back().value = line;
                    pieces.back().hasValue = true;
                } else {
                    broken << "print " << print << ": a counter text drawn without its row; ";
                }
            }
            std::map<QString, std::vector<QString>> byLabel;
            // The labels in the order they were first printed (label k, 1-based, at k - 1).
            std::vector<QString> labelOrder;
            shown << " print " << print << ":";
            for (const SweepPiece &p : pieces) {
                shown << ' ' << p.row.toStdString() << '=' << p.value.toStdString();
                if (!byLabel.count(p.row))
                    labelOrder.push_back(p.row);
                byLabel[p.row].push_back(p.hasValue ? p.value : QString());
                if (ownValues) {
                    const qsizetype k = std::find(labelOrder.begin(), labelOrder.end(), p.row) - labelOrder.begin();
                    const QString want = SweepOwnValues.value(k);
                    if (p.row.isEmpty())
                        continue;
                    if (p.value != want || p.hasValue != !want.isEmpty())
                        broken << "print " << print << ": " << p.row.toStdString() << ", label " << k + 1 << ", shows \""
                               << (p.hasValue ? p.value.toStdString() : std::string("nothing")) << "\", not \""
                               << (want.isEmpty() ? std::string("nothing") : want.toStdString()) << "\"; ";
                    continue;
                }
                if (!p.hasValue)
                    broken << "print " << print << ": " << p.row.toStdString() << " without its counter; ";
                // A label past the list's rows is told below, once.
                if (!p.row.isEmpty()) {
                    labelsOf[p.value].insert(QStringLiteral("%1:%2").arg(print).arg(p.row));
                    ++piecesOf[p.value];
                }
                if (kind->global) {
                    bool ok = false;
                    const std::int32_t v = p.value.toInt(&ok);
                    if (ok)
                        globals.insert(v);
                    else if (!p.row.isEmpty())
                        broken << "print " << print << ": " << p.row.toStdString() << " shows \""
                               << p.value.toStdString() << "\", no number; ";
                }
            }
            if (pieces.empty())
                broken << "print " << print << ": no label drawn; ";
            for (const auto &[row, values] : byLabel) {
                if (row.isEmpty()) {
                    broken << "print " << print << ": " << values.size() << " labels past the list's last row; ";
                    continue;
                }
                if (int(values.size()) != s.copies)
                    broken << "print " << print << ": " << row.toStdString() << " on " << values.size()
                           << " copies, not " << s.copies << "; ";
                if (sharedCopies && std::set<QString>(values.begin(), values.end()).size() > 1)
                    broken << "print " << print << ": the copies of " << row.toStdString()
                           << " show different values; ";
            }
            if (s.range->range == PrintRange::Selection || s.range->range == PrintRange::Area
                || s.range->range == PrintRange::All) {
                std::set<QString> expected;
                if (s.range->range == PrintRange::Selection)
                    for (const int r : SweepMarkedRows)
                        expected.insert(QStringLiteral("R%1").arg(r));
                else
                    for (int r = s.range->range == PrintRange::All ? 1 : 2;
                         r <= (s.range->range == PrintRange::All ? SweepListRows : 4); ++r)
                        expected.insert(QStringLiteral("R%1").arg(r));
                std::set<QString> got;
                for (const auto &entry : byLabel)
                    got.insert(entry.first);
                if (got != expected)
                    broken << "print " << print << ": other rows than the range's went out; ";
            }
            // The print counter counts the labels that went out, their copies
            // too unless a copies counter gives each label one value.
            std::size_t labels = 0;
            for (const auto &[row, values] : byLabel)
                labels += row.isEmpty() ? values.size() / std::size_t(s.copies) : 1;
            const std::int32_t counted = std::int32_t(kind->copiesCounter ? labels : pieces.size());
            if (job.PrintedCount != printedBefore + counted)
                broken << "print " << print << ": the print counter went from " << printedBefore << " to "
                       << job.PrintedCount << " for " << labels << " labels on " << pieces.size() << " copies; ";
            if (kind->global) {
                const std::int32_t last = globals.empty() ? SweepGlobalStart : *globals.rbegin();
                if (StoredGlobal() != last)
                    broken << "print " << print << ": GLOBAL.ini holds " << StoredGlobal()
                           << ", the last number issued is " << last << "; ";
            }
        }
        for (const auto &[value, labels] : labelsOf) {
            if (labels.size() > 1) {
                broken << "\"" << value.toStdString() << "\" on " << labels.size() << " labels (";
                for (const QString &l : labels)
                    broken << ' ' << l.toStdString();
                broken << " ); ";
            } else if (!sharedCopies && piecesOf[value] > 1) {
                broken << "\"" << value.toStdString() << "\" on " << piecesOf[value] << " copies of "
                       << labels.begin()->toStdString() << "; ";
            }
        }
        if (kind->global && !globals.empty()) {
            // No number skipped: the numbers issued run on from the stored one.
            std::int32_t expect = SweepGlobalStart + 1;
            for (const std::int32_t v : globals)
                if (v != expect++) {
                    broken << "global numbers skipped before " << v << "; ";
                    break;
                }
            if (*globals.begin() != SweepGlobalStart + 1)
                broken << "the first global number is " << *globals.begin() << "; ";
        }
        if (!notifier.boxes().empty())
            broken << "a message came: " << notifier.boxes().front().text.toStdString() << "; ";
        return Compact(broken.str(), shown.str());
    }

    // The rules broken, each once, and the labels as they came out.
    static std::string Compact(const std::string &broken, const std::string &shown)
    {
        std::vector<std::string> rules;
        std::size_t from = 0;
        while (from < broken.size()) {
            std::size_t end = broken.find("; ", from);
            if (end == std::string::npos)
                end = broken.size();
            const std::string rule = broken.substr(from, end - from);
            if (!rule.empty() && std::find(rules.begin(), rules.end(), rule) == rules.end())
                rules.push_back(rule);
            from = end + 2;
        }
        if (rules.empty())
            return {};
        std::string text;
        for (std::size_t i = 0; i < rules.size() && i < 8; ++i)
            text += rules[i] + "\n   ";
        if (rules.size() > 8)
            text += "(" + std::to_string(rules.size() - 8) + " more)\n   ";
        // The labels of a long print are cut after the first few hundred.
        return text + "labels:" + (shown.size() > 900 ? shown.substr(0, 900) + " ..." : shown);
    }

    std::vector<SweepSettings> Cases() const
    {
        std::vector<SweepSettings> cases;
        for (const int copies : {1, 3})
            for (const std::uint8_t order : {std::uint8_t(0), std::uint8_t(1)})
                for (const bool countCopies : {false, true}) {
                    // COUNTCOPIES belongs to the global counter alone.
                    if (countCopies && !kind->global)
                        continue;
                    for (const char *startLabel : {"1", "5"})
                        for (const SweepSheet &sheet : SweepSheets)
                            for (const SweepRange &range : SweepRanges)
                                cases.push_back({copies, order, countCopies, startLabel, &sheet, &range});
                }
        return cases;
    }
};

TEST_P(PrintSettingsSweepTest, NoCounterValueOnTwoLabelsAndNoGlobalNumberSkipped)
{
    int failed = 0;
    const std::vector<SweepSettings> cases = Cases();
    for (const SweepSettings &s : cases) {
        const std::string broken = RunCase(s);
        if (!broken.empty()) {
            ++failed;
            ADD_FAILURE() << SweepCaseText(*kind, path, s) << ":\n   " << broken;
        }
    }
    std::cout << failed << " of " << cases.size() << " cases broke a rule\n";
}

// ---- counter printing with order lines ----

// The counter printing's value and the global number on one label, in the
// text and in the list's cells read by the column.
const SweepKind CounterOrderKinds[] = {
    {"CounterAndGlobal", "@#FCNT5_0_1_0_1#@@#TEXT0_/#@@#GLOBAL#@", SweepRead::OwnText, SweepCopies::ByCountCopies, true},
    {"CounterAndGlobalInCellsByColumn", "@#FCNT5_0_1_0_1#@@#TEXT0_/#@@#GLOBAL#@", SweepRead::CellByColumn,
     SweepCopies::ByCountCopies, true},
};

// An order line by the places of its values after the print's first (0: the first).
struct SweepOrderLine {
    int from, to;
    const char *copies;
};
struct SweepOrder {
    const char *name;
    bool upTo;
    int count; // the quantity, or the values printed up to
    std::vector<SweepOrderLine> lines;
};
const SweepOrder SweepOrders[] = {
    {"quantity 4", false, 4, {}},
    {"quantity 4, the last value three times", false, 4, {{3, 3, "3"}}},
    {"quantity 5, the second value three times", false, 5, {{1, 1, "3"}}},
    {"quantity 4, two values twice", false, 4, {{1, 2, "2"}}},
    {"quantity 4, a value left out", false, 4, {{1, 1, "#"}}},
    {"quantity 4, two lines over one value", false, 4, {{1, 2, "2"}, {2, 2, "3"}}},
    {"up to the fourth value, the last three times", true, 4, {{3, 3, "3"}}},
    {"up to the fourth value, the first left out", true, 4, {{0, 0, "#"}}},
};
// Four rows: the values spread over the list with copies of its rows.
constexpr int SweepOrderListRows = 4;
constexpr std::int32_t SweepOrderCounterStart = 20;

class CounterOrderSweepTest : public PrintSettingsSweepTest {
protected:
    const SweepKind *KindAt(int index) const override { return &CounterOrderKinds[index]; }

    // Runs one order twice; gives the rules it broke, empty when none.
    std::string RunOrder(const SweepOrder &order, int copies, std::uint8_t listOrder, bool countCopies,
                         const char *startLabel, const SweepSheet &sheet)
    {
        std::ostringstream broken, shown;
        TBMJob &job = *CurrentJob;
        job.PrinterLayout.MaterialWidth = sheet.width;
        job.PrinterLayout.MaterialLength = sheet.length;
        job.PrintedCount = SweepOrderCounterStart;
        options->CopyCount = 1;
        options->PrintSortMode = listOrder;
        panel.range = PrintRange::All;
        panel.startValue = panel.lastValue = QStringLiteral("1");
        panel.startLabel = QString::fromLatin1(startLabel);
        counter.StoredValue = SweepGlobalStart;
        counter.CountCopies = countCopies;
        counter.NoOfDigits = 1;
        WriteGlobalCounterFile(counter);
        options->GlobalCounters[0].Loaded = false;
        SetCounterText();
        FillSweepList(SweepOrderListRows);
        notifier.clear();
        RemovePdfFiles();
        std::int32_t global = SweepGlobalStart;
        for (int print = 1; print <= 2; ++print) {
            const std::int64_t first = std::int64_t(job.PrintedCount) + 1;
            const std::int64_t last = first + order.count - 1;
            TCounterOrderInput in;
            in.UpToValue = order.upTo;
            in.CountText = QString::number(order.count);
            in.UpToText = QString::number(last);
            in.CopiesText = QString::number(copies);
            for (const SweepOrderLine &l : order.lines)
                in.OrderLines << (l.from == l.to ? QStringLiteral("%1;%2").arg(first + l.from).arg(QLatin1String(l.copies))
                                                 : QStringLiteral("%1-%2;%3")
                                                       .arg(first + l.from)
                                                       .arg(first + l.to)
                                                       .arg(QLatin1String(l.copies)));
            // The labels the order asks for: each value of the run once, the
            // first line covering it giving its copies instead; all of them
            // the tab's copies times. The global counter numbers each value
            // once, or each label where it counts copies.
            QStringList expected;
            std::int64_t lastPrinted = job.PrintedCount;
            for (std::int64_t v = first; v <= last; ++v) {
                int times = 1;
                for (const SweepOrderLine &l : order.lines)
                    if (first + l.from <= v && v <= first + l.to) {
                        times = QLatin1String(l.copies).contains(QLatin1Char('#')) ? 0 : QString::fromLatin1(l.copies).toInt();
                        break;
                    }
                if (times == 0)
                    continue;
                if (!countCopies)
                    ++global;
                for (int c = 0; c < copies * times; ++c) {
                    if (countCopies)
                        ++global;
                    expected << QStringLiteral("%1/%2").arg(v, 5, 10, QLatin1Char('0')).arg(global);
                }
                lastPrinted = v;
            }
            drawn.clear();
            const OutputResult result = PrintWithOrder(in);
            const bool queueIdle = path != SweepPath::Queue || cupsd.WaitUntilIdle();
            if (result != OutputResult::Done || !queueIdle) {
                broken << "print " << print << " (" << in.OrderLines.join(u' ').toStdString() << ") ended "
                       << int(result) << (queueIdle ? "" : ", the queue busy");
                for (const MessageBoxRequest &box : notifier.boxes())
                    broken << " [" << box.text.toStdString() << "]";
                return broken.str();
            }
            QStringList values;
            for (const auto &[group, line] : drawn)
                if (group == 2)
                    values << line;
            shown << " print " << print << " (" << in.OrderLines.join(u' ').toStdString() << "): "
                  << values.join(u' ').toStdString();
            if (values != expected)
                broken << "print " << print << ": the labels are not the order's " << expected.join(u' ').toStdString()
                       << "; ";
            if (job.PrintedCount != lastPrinted)
                broken << "print " << print << ": the print counter ends at " << job.PrintedCount
                       << ", the last value printed is " << lastPrinted << "; ";
            if (StoredGlobal() != global)
                broken << "print " << print << ": GLOBAL.ini holds " << StoredGlobal() << ", the last number issued is "
                       << global << "; ";
        }
        for (const MessageBoxRequest &box : notifier.boxes())
            if (!box.text.contains(QLatin1String("(27701)")) && !box.text.contains(QLatin1String("(27704)")))
                broken << "a message came: " << box.text.toStdString() << "; ";
        return Compact(broken.str(), shown.str());
    }
};

TEST_P(CounterOrderSweepTest, EveryValueOfTheOrderOnItsLabelsAndTheCountersEndAtTheLast)
{
    // A start label past the first only where the sheet has more labels.
    struct Place {
        const SweepSheet &sheet;
        const char *startLabel;
    } const places[] = {{SweepSheets[0], "1"}, {SweepSheets[1], "1"}, {SweepSheets[1], "5"}};
    int failed = 0, count = 0;
    for (const SweepOrder &order : SweepOrders)
        for (const int copies : {1, 3})
            for (const std::uint8_t listOrder : {std::uint8_t(0), std::uint8_t(1)})
                for (const bool countCopies : {false, true})
                    for (const auto &[sheet, startLabel] : places) {
                        ++count;
                        const std::string broken = RunOrder(order, copies, listOrder, countCopies, startLabel, sheet);
                        if (!broken.empty()) {
                            ++failed;
                            ADD_FAILURE() << kind->name << ", "
                                          << (path == SweepPath::PdfPrinter  ? "Ludex PDF"
                                              : path == SweepPath::PdfOutput ? "PDF output"
                                                                             : "queue")
                                          << ", " << order.name << ", copies " << copies << ", order "
                                          << (listOrder == 1 ? "1,1,1 2,2,2" : "1,2,3 1,2,3") << ", COUNTCOPIES "
                                          << countCopies << ", start label " << startLabel << ", " << sheet.name
                                          << ":\n   " << broken;
                        }
                    }
    std::cout << failed << " of " << count << " cases broke a rule\n";
}

void PrintTo(SweepPath p, std::ostream *o)
{
    *o << (p == SweepPath::PdfPrinter ? "Ludex PDF" : p == SweepPath::PdfOutput ? "PDF output" : "queue");
}

std::string SweepName(const testing::TestParamInfo<std::tuple<SweepPath, int>> &info)
{
    const SweepPath p = std::get<0>(info.param);
    return std::string(p == SweepPath::PdfPrinter ? "PdfPrinter" : p == SweepPath::PdfOutput ? "PdfOutput" : "Queue")
           + "_" + SweepKinds[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Sweep, PrintSettingsSweepTest,
                         testing::Combine(testing::Values(SweepPath::PdfPrinter, SweepPath::PdfOutput, SweepPath::Queue),
                                          testing::Range(0, int(std::size(SweepKinds)))),
                         SweepName);

std::string CounterOrderSweepName(const testing::TestParamInfo<std::tuple<SweepPath, int>> &info)
{
    const SweepPath p = std::get<0>(info.param);
    return std::string(p == SweepPath::PdfPrinter ? "PdfPrinter" : p == SweepPath::PdfOutput ? "PdfOutput" : "Queue")
           + "_" + CounterOrderKinds[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Sweep, CounterOrderSweepTest,
                         testing::Combine(testing::Values(SweepPath::PdfPrinter, SweepPath::PdfOutput, SweepPath::Queue),
                                          testing::Range(0, int(std::size(CounterOrderKinds)))),
                         CounterOrderSweepName);

} // namespace
} // namespace lx::test
