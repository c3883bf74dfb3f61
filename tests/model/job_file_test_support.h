/*
 * Pairs the job files on disk with their JSON expectations and turns C++ values into JSON, so that
 * one comparison serves every field type. Accessor maps take a field name to a function that reads
 * it from a TBMObject, a TBMJob or a TJobHeaderExtras; SameJson compares the result with the
 * wanted value and Show prints both on a mismatch. The four Expect functions split a read job
 * between them: single objects, the header, the printer's device mode, and the blocks after the
 * objects. RichObject and FillRichJob go the other way and build a filled job in memory.
 * Mismatches become GoogleTest failures, so the Expect functions belong inside a running test.
 */
#pragma once
// Shared by the job-file tests: the fixtures the generator wrote
// (tests/tools/make_job_fixtures.py) with the values beside each file, the
// fields of jobs and objects as JSON for comparing them with those values
// and with each other, and a job with every stored field set.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/job_file_header.h"
#include "model/windows_color.h"

namespace lx::test {

// The root comes from the environment variable LUDEX_TEST_DATA. When it is unset, QDir gets an
// empty path, which Qt takes as the working directory, so the fixtures are then looked for in a
// jobfiles folder below that.
inline QString JobFixtureDir()
{
    return QDir(qEnvironmentVariable("LUDEX_TEST_DATA")).filePath(QStringLiteral("jobfiles"));
}

// One fixture: the raw bytes to hand to the reader and the JSON object that says what must come
// out. Both are held in memory, so a test needs no further file access.
struct JobFixture {
    QString name;
    QString path;
    QByteArray data;
    QJsonObject expect;
    // A fixture without an "expect" key gives an undefined value, whose toString() is empty, and
    // so counts as one that must load.
    bool refused() const { return expect.value(QStringLiteral("expect")).toString() == QLatin1String("refused"); }
};

// Returns the fixtures in name order, which keeps test output stable between runs and platforms.
// An absent or empty directory yields an empty vector and records no failure here.
inline std::vector<JobFixture> LoadJobFixtures()
{
    std::vector<JobFixture> fixtures;
    const QDir dir(JobFixtureDir());
    for (const QString &name : dir.entryList({QStringLiteral("*.qxf")}, QDir::Files, QDir::Name)) {
        JobFixture f;
        f.name = name;
        f.path = dir.filePath(name);
        QFile data(f.path);
        // The expectation's name is the full fixture name plus ".json", so a.qxf goes with
        // a.qxf.json and not with a.json.
        QFile json(f.path + QStringLiteral(".json"));
        // Both files must open. A fixture with one of them unreadable is reported as a failure and
        // left out, while the loop goes on with the rest, so one bad pair does not hide the
        // others.
        if (!data.open(QIODevice::ReadOnly) || !json.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "fixture " << name.toStdString() << " cannot be read";
            continue;
        }
        f.data = data.readAll();
        // Text that does not parse as a JSON object turns into an empty object without a failure
        // here; such an expectation names no fields to compare.
        f.expect = QJsonDocument::fromJson(json.readAll()).object();
        fixtures.push_back(std::move(f));
    }
    return fixtures;
}

// ---- values as JSON ----

inline QJsonValue Num(double v) { return QJsonValue(v); }

// Gives an image as its size and a flat list of colours, row after row from the top. Pixel (x, y)
// stands at index y * w + x, so in a 4 by 3 image pixel (1, 2) is entry 9. Colours go through
// ColorFromRgb, so expectations must hold them in that form and not as QRgb.
inline QJsonValue ImageJson(const QImage &image)
{
    QJsonObject o;
    // A null image becomes 0 by 0 with an empty pixel list, so that "no bitmap" has one fixed form
    // that an expectation can name.
    const int w = image.isNull() ? 0 : image.width();
    const int h = image.isNull() ? 0 : image.height();
    o[QStringLiteral("w")] = w;
    o[QStringLiteral("h")] = h;
    QJsonArray pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.append(ColorFromRgb(image.pixel(x, y)));
    o[QStringLiteral("pixels")] = pixels;
    return o;
}

inline QJsonValue StringsJson(const QStringList &list) { return QJsonArray::fromStringList(list); }

// Looks up one PDF value by the name the expectations use, which often differs from the member's
// name: "PDFValue1" reads ContentLeft and "PageMode" reads FileNameSource. The table is the single
// place that ties the two together, so a renamed member must keep its key here.
inline QJsonValue PdfFieldJson(const TPDFData &d, const QString &name)
{
    // Built once on the first call and shared afterwards. The accessors capture nothing and read
    // from the argument, so one table serves every TPDFData.
    static const std::map<QString, std::function<QJsonValue(const TPDFData &)>> fields = {
        {"PDFFileName", [](const TPDFData &d) { return QJsonValue(d.FileName); }},
        {"PDFFlag1", [](const TPDFData &d) { return Num(d.UsePDFPageSize); }},
        {"Embedded", [](const TPDFData &d) { return Num(d.EmbedPDFData); }},
        {"PDFValue1", [](const TPDFData &d) { return Num(d.ContentLeft); }},
        {"PDFValue2", [](const TPDFData &d) { return Num(d.ContentTop); }},
        {"PDFScale1", [](const TPDFData &d) { return Num(d.ContentWidth); }},
        {"PDFScale2", [](const TPDFData &d) { return Num(d.ContentHeight); }},
        {"PageMode", [](const TPDFData &d) { return Num(d.FileNameSource); }},
        {"PDFWord2", [](const TPDFData &d) { return Num(d.PageNo); }},
        {"PageNumber", [](const TPDFData &d) { return Num(d.FileNameColumn); }},
        {"EmbeddedBytes", [](const TPDFData &d) { return QJsonValue(QString::fromLatin1(d.PDFData.toHex())); }},
        {"PDFRotation", [](const TPDFData &d) { return Num(d.Rotation); }},
        {"PDFWord4", [](const TPDFData &d) { return Num(d.JobPage); }},
        {"PartPosition", [](const TPDFData &d) { return QJsonValue(d.PositionName); }},
        {"CaptionSide", [](const TPDFData &d) { return Num(d.PositionNoSide); }},
        {"LockedPlaceholder", [](const TPDFData &d) { return Num(d.Locked); }},
        {"PDFFlag2", [](const TPDFData &d) { return Num(d.ScaleToFrameSize); }},
        {"PDFFlag3", [](const TPDFData &d) { return Num(d.ShowPositionNo); }},
    };
    const auto it = fields.find(name);
    if (it == fields.end()) {
        // An unknown name is a failure in its own right. The null returned after it could
        // otherwise pass unnoticed where a read object and a fresh one are both asked for the same
        // misspelt field, since null equals null.
        ADD_FAILURE() << "no PDF field " << name.toStdString();
        return {};
    }
    return it->second(d);
}

// The names ObjectFields walks to build the "PDFData" entry. They must match the keys in
// PdfFieldJson: a name missing there is reported as a failure, while a key missing here would drop
// out of ObjectJson, and a difference in that field would go unseen.
inline QStringList PdfFieldNames()
{
    return {"PDFFileName", "PDFFlag1", "Embedded", "PDFValue1", "PDFValue2", "PDFScale1", "PDFScale2",
            "PageMode", "PDFWord2", "PageNumber", "EmbeddedBytes", "PDFRotation", "PDFWord4",
            "PartPosition", "CaptionSide", "LockedPlaceholder", "PDFFlag2", "PDFFlag3"};
}

using ObjectAccessor = std::function<QJsonValue(const TBMObject &)>;

// The table behind ObjectField and ObjectJson. A stored member has to be entered here before the
// tests can compare it. FieldKind and Placeholder are left to ExpectTrailingJob, because a block
// after the objects carries them.
inline const std::map<QString, ObjectAccessor> &ObjectFields()
{
// The macro uses the member's name as the JSON key too, so renaming a member breaks the match with
// the fixtures unless its entry is spelt out by hand. The cast to double brings bytes, integers
// and reals to the one number type of JSON; 32-bit integers fit it exactly.
#define LX_NUM(f) {QStringLiteral(#f), [](const TBMObject &o) { return Num(double(o.f)); }}
#define LX_STR(f) {QStringLiteral(#f), [](const TBMObject &o) { return QJsonValue(o.f); }}
    static const std::map<QString, ObjectAccessor> fields = {
        LX_NUM(Marked), LX_NUM(Kind), LX_NUM(XL), LX_NUM(XR), LX_NUM(YL), LX_NUM(YR), LX_NUM(Height),
        LX_NUM(Width), LX_STR(FontName), LX_NUM(FontStyle), LX_NUM(Size),
        {QStringLiteral("Lines"), [](const TBMObject &o) { return StringsJson(o.Lines); }},
        {QStringLiteral("Quantities"),
         [](const TBMObject &o) {
             // Quantities are strings in the object but numbers in the expectations. Text that is
             // no integer becomes 0, so "" and "0" look the same in this comparison.
             QJsonArray a;
             for (const QString &q : o.Quantities)
                 a.append(q.toInt());
             return QJsonValue(a);
         }},
        {QStringLiteral("Points"),
         [](const TBMObject &o) {
             // Each point becomes a triple [X, Y, Flag], and the order of the points counts.
             QJsonArray a;
             for (const TPolyPoint &p : o.Points)
                 a.append(QJsonArray{p.X, p.Y, p.Flag});
             return QJsonValue(a);
         }},
        {QStringLiteral("Bitmap"), [](const TBMObject &o) { return ImageJson(o.Bitmap); }},
        {QStringLiteral("Bitmap2"), [](const TBMObject &o) { return ImageJson(o.Bitmap2); }},
        LX_NUM(FillColor), LX_NUM(ImageMode), LX_NUM(Rotation), LX_NUM(NumLines), LX_NUM(LineSpacing),
        LX_NUM(SpareByte), LX_NUM(Slant), LX_NUM(GroupIndex), LX_NUM(Group), LX_NUM(SpareInt1),
        LX_NUM(SpareInt2), LX_NUM(Tool), LX_NUM(EngraveBorder), LX_NUM(BorderKind), LX_NUM(TextOption),
        LX_NUM(GroupOption), LX_NUM(AnchorPos), LX_NUM(TrueType), LX_NUM(UXL), LX_NUM(UXR), LX_NUM(UYL),
        LX_NUM(UYR), LX_NUM(EngraveMode),
        {QStringLiteral("TextFlags"), [](const TBMObject &o) { return Num(o.TextFlags.Bits); }},
        LX_NUM(MirrorFlags), LX_NUM(AnchorX), LX_NUM(AnchorY), LX_NUM(NeedsRefresh), LX_NUM(ScaleX),
        LX_NUM(ScaleY),
        {QStringLiteral("EngraveParams"),
         [](const TBMObject &o) {
             // Keys carry the values here, so the order in this list does not matter, unlike in
             // RichObject, which fills the same struct by position.
             const TEngraveParameters &p = o.EngraveParams;
             return QJsonValue(QJsonObject{{"TOOLWIDTH", p.TOOLWIDTH}, {"SPEED", p.SPEED},
                                           {"DOWNSPEED", p.DOWNSPEED}, {"HEIGHT", p.HEIGHT},
                                           {"DEPTH", p.DEPTH}, {"DELAY", p.DELAY},
                                           {"MatrixFlag", p.MatrixFlag}, {"START", p.START},
                                           {"BNUMGRAV", p.BNUMGRAV}, {"BTHICKNESS", p.BTHICKNESS},
                                           {"BHEIGHT", p.BHEIGHT}, {"BGDEPTH", p.BGDEPTH},
                                           {"BDOWNSPEED", p.BDOWNSPEED}, {"BDELAY", p.BDELAY},
                                           {"BSPEED", p.BSPEED}});
         }},
        LX_NUM(ToolpathCorrection), LX_NUM(MillDirection), LX_NUM(Radius), LX_NUM(CenterX), LX_NUM(CenterY),
        LX_NUM(ArcStart), LX_NUM(ArcEnd), LX_NUM(ArcMode), LX_NUM(CharSpacing), LX_NUM(SpareReal),
        LX_NUM(PauseMode), LX_NUM(CleaningDepth), LX_NUM(MultiPass), LX_NUM(CleaningPass), LX_NUM(IdealWidth),
        LX_NUM(LayoutLine), LX_NUM(LayoutField),
        {QStringLiteral("Links"),
         [](const TBMObject &o) {
             // Each link becomes a triple [LinkGroup, LinkIndex, LinkOption], in the order the
             // object holds them.
             QJsonArray a;
             for (const TGroupData &l : o.Links)
                 a.append(QJsonArray{l.LinkGroup, l.LinkIndex, l.LinkOption});
             return QJsonValue(a);
         }},
        LX_NUM(LineColor), LX_NUM(SpareByte2), LX_NUM(SpareInt3), LX_NUM(SpareInt4), LX_NUM(SpareInt5),
        LX_NUM(SpareInt6), LX_NUM(FontType), LX_NUM(DrawnFlag), LX_STR(Name),
        {QStringLiteral("Extension"),
         [](const TBMObject &o) {
             // Extension values are numbered from 1, so value n lands at index n - 1. The type of
             // each number picks the getter. Every case must append exactly one entry: a new type
             // without a case would append nothing and shift all later values by one.
             QJsonArray a;
             for (int n = 1; n <= TObjectExtension::Count; ++n) {
                 switch (TObjectExtension::TypeOf(n)) {
                 case TObjectExtension::Type::Int32: a.append(o.Extension.Int32(n)); break;
                 case TObjectExtension::Type::Int16: a.append(o.Extension.Int16(n)); break;
                 case TObjectExtension::Type::WideString: a.append(o.Extension.Text(n)); break;
                 case TObjectExtension::Type::Bytes8: {
                     // Raw bytes are shown as lower-case hex, two digits a byte, because JSON has
                     // no byte type. The bytes 1 to 8 read as "0102030405060708". The length is
                     // passed explicitly, so zero bytes do not cut the value short.
                     const auto &b = o.Extension.EightBytes(n);
                     a.append(QString::fromLatin1(
                         QByteArray(reinterpret_cast<const char *>(b.data()), 8).toHex()));
                     break;
                 }
                 case TObjectExtension::Type::Bytes4: {
                     const auto &b = o.Extension.FourBytes(n);
                     a.append(QString::fromLatin1(
                         QByteArray(reinterpret_cast<const char *>(b.data()), 4).toHex()));
                     break;
                 }
                 }
             }
             return QJsonValue(a);
         }},
        {QStringLiteral("Font"),
         [](const TBMObject &o) {
             return QJsonValue(
                 QJsonObject{{"Name", o.Font.Name}, {"Height", o.Font.Height}, {"Style", o.Font.Style}});
         }},
        LX_NUM(BarColor), LX_NUM(BarBackColor), LX_NUM(SpareWord1), LX_STR(BarcodeData), LX_NUM(UseLineColor),
        LX_NUM(UseFillColor), LX_NUM(VariableGraphic), LX_NUM(ColumnOption1), LX_NUM(SpareWord2),
        LX_STR(SpareText), LX_NUM(SpareInt7), LX_NUM(SpareWord3), LX_NUM(BarcodeInputMode), LX_STR(SeparatorText),
        LX_NUM(SeparatorKind), LX_STR(DividerText), LX_NUM(Symbology), LX_NUM(ShowBarcodeText),
        LX_NUM(ModuleSize), LX_NUM(ModuleSize2), LX_NUM(FillColorCopy), LX_NUM(LineColorCopy),
        LX_NUM(BarcodeByte), LX_STR(BarcodeFontName), LX_NUM(BarcodeValue1), LX_NUM(ModuleChoice),
        LX_NUM(SymbolVersion), LX_NUM(BarcodeValue2), LX_NUM(BarHeight),
        {QStringLiteral("PDFData"),
         [](const TBMObject &o) {
             // The whole PDF record as a nested object with every name from PdfFieldNames.
             // ExpectObject replaces it by a smaller one when a fixture lists fewer fields.
             QJsonObject d;
             for (const QString &name : PdfFieldNames())
                 d[name] = PdfFieldJson(o.PDFData, name);
             return QJsonValue(d);
         }},
        LX_NUM(ColumnOption2),
    };
#undef LX_NUM
#undef LX_STR
    return fields;
}

// Takes a plain field name or, with the prefix "PDFData.", a single PDF value: the prefix is 8
// characters long, so "PDFData.PageMode" asks PdfFieldJson for "PageMode". The bare name "PDFData"
// gives the whole record.
inline QJsonValue ObjectField(const TBMObject &o, const QString &name)
{
    if (name.startsWith(QLatin1String("PDFData.")))
        return PdfFieldJson(o.PDFData, name.mid(8));
    const auto it = ObjectFields().find(name);
    if (it == ObjectFields().end()) {
        ADD_FAILURE() << "no object field " << name.toStdString();
        return {};
    }
    return it->second(o);
}

// Every stored field of an object as one JSON object.
inline QJsonObject ObjectJson(const TBMObject &o)
{
    QJsonObject j;
    for (const auto &[name, get] : ObjectFields())
        j[name] = get(o);
    return j;
}

// Numbers compare by value (the JSON files hold integers and exact reals).
inline bool SameJson(const QJsonValue &a, const QJsonValue &b)
{
    // JSON has one number type, so isDouble() holds for integers as well and 7 equals 7.0 here.
    // There is no tolerance: a real has to come back bit for bit equal in value, which is why the
    // test data uses fractions such as 1.375 that binary holds exactly.
    if (a.isDouble() && b.isDouble())
        return a.toDouble() == b.toDouble();
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        // Arrays must agree in length and in order, so a dropped or swapped point, link or line is
        // a difference.
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!SameJson(x.at(i), y.at(i)))
                return false;
        return true;
    }
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        // keys() returns the names sorted, so this compares the sets of names whatever order they
        // were inserted in. A key on one side alone makes the objects differ; callers that want a
        // partial check must cut the larger object down first.
        if (x.keys() != y.keys())
            return false;
        for (const QString &k : x.keys())
            if (!SameJson(x.value(k), y.value(k)))
                return false;
        return true;
    }
    // Strings, booleans, null and mixed types end here. Types are not converted, so true differs
    // from 1, and a number in text form differs from the number.
    return a == b;
}

// Compact text for failure messages. QJsonDocument takes only an array or an object at the top, so
// a plain value is wrapped in an array: 5 prints as [5] and a string as ["text"].
inline std::string Show(const QJsonValue &v)
{
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString();
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
}

// The object against the generator's values; "unchanged" names must hold
// what a fresh object holds.
inline void ExpectObject(const TBMObject &actual, const QJsonObject &expected, const std::string &where)
{
    // A default-constructed object supplies the values for the names under "unchanged", so the
    // defaults need not be copied into the fixtures.
    const TBMObject fresh;
    // The expectation drives the loop: a field that it neither lists nor names under "unchanged"
    // is not checked.
    for (const QString &key : expected.keys()) {
        if (key == QLatin1String("unchanged"))
            continue;
        QJsonValue want = expected.value(key);
        QJsonValue got = ObjectField(actual, key);
        if (key == QLatin1String("PDFData")) {
            // Only the fields the version carries are listed.
            QJsonObject subset;
            // SameJson wants equal key sets, so the full record from ObjectField would fail
            // against a shorter list. Rebuilding it from the wanted names compares just those.
            for (const QString &k : want.toObject().keys())
                subset[k] = PdfFieldJson(actual.PDFData, k);
            got = subset;
        }
        EXPECT_TRUE(SameJson(got, want)) << where << " field " << key.toStdString() << ": read " << Show(got)
                                         << ", written " << Show(want);
    }
    // Without an "unchanged" key this is an empty array and the loop does nothing. The names go
    // through ObjectField, so "PDFData.PageMode" can stand here for one PDF value that older files
    // lack.
    for (const QJsonValue &name : expected.value(QStringLiteral("unchanged")).toArray()) {
        const QString key = name.toString();
        EXPECT_TRUE(SameJson(ObjectField(actual, key), ObjectField(fresh, key)))
            << where << " field " << key.toStdString() << " should keep its value: read "
            << Show(ObjectField(actual, key)) << ", fresh " << Show(ObjectField(fresh, key));
    }
}

// ---- header ----

using HeaderAccessor = std::function<QJsonValue(const TBMJob &, const TJobHeaderExtras &)>;

// The layout's members are addressed by number, and the JSON keys are those numbers as text: the
// key "20" reads Member(20). The caller passes the wanted keys, so the result has the same key set
// as the expectation.
inline QJsonValue PrinterLayoutJson(const TPrinterLayout &l, const QStringList &members)
{
    QJsonObject o;
    for (const QString &m : members)
        o[m] = l.Member(m.toInt());
    return o;
}

// The counterpart of ObjectFields for the header. The accessors take two sources, since part of
// what the header holds ends up in TJobHeaderExtras and not in the job. PrinterLayout has no
// entry; HeaderField and ExpectHeader treat it apart.
inline const std::map<QString, HeaderAccessor> &HeaderFields()
{
#define LX_NUM(f) {QStringLiteral(#f), [](const TBMJob &j, const TJobHeaderExtras &) { return Num(double(j.f)); }}
#define LX_STR(f) {QStringLiteral(#f), [](const TBMJob &j, const TJobHeaderExtras &) { return QJsonValue(j.f); }}
#define LX_LIST(f) \
    {QStringLiteral(#f), [](const TBMJob &j, const TJobHeaderExtras &) { return StringsJson(j.f); }}
// Reads from the extras and leaves the job argument unnamed. These macros reuse names from
// ObjectFields with other lambda parameters, which is why both functions undefine theirs at the
// end.
#define LX_EXTRA(f) \
    {QStringLiteral(#f), [](const TBMJob &, const TJobHeaderExtras &x) { return QJsonValue(double(x.f)); }}
    static const std::map<QString, HeaderAccessor> fields = {
        {QStringLiteral("SheetFields"),
         [](const TBMJob &, const TJobHeaderExtras &x) {
             QJsonArray a;
             for (std::int32_t v : x.SheetFields)
                 a.append(v);
             return QJsonValue(a);
         }},
        LX_EXTRA(GridX), LX_EXTRA(GridY), LX_EXTRA(GridOn), LX_EXTRA(MeasuringSystem),
        {QStringLiteral("MaterialPresent"),
         [](const TBMJob &, const TJobHeaderExtras &x) { return QJsonValue(x.MaterialPresent); }},
        {QStringLiteral("SheetColumnsRowsPresent"),
         [](const TBMJob &, const TJobHeaderExtras &x) { return QJsonValue(x.SheetColumnsRowsPresent); }},
        LX_STR(StoredFileName), LX_NUM(NoFillMode), LX_NUM(Resolution), LX_NUM(RelativeCoordinates),
        LX_NUM(NewJobMark), LX_NUM(ToolSimulation), LX_NUM(ShowTextFrames), LX_NUM(XOrigin), LX_NUM(YOrigin),
        LX_NUM(MaterialType), LX_NUM(MaterialColor), LX_NUM(SurfaceColor), LX_NUM(SubstrateColor),
        LX_NUM(BreachColor), LX_NUM(NoEngraveColor), LX_NUM(ProgramColor), LX_NUM(LayoutLineCount),
        LX_NUM(LayoutColumnCount), LX_NUM(LayoutFirstLine), LX_NUM(LayoutLastLine), LX_NUM(LayoutTextPercent),
        LX_NUM(TextBlockOffset), LX_NUM(TextBlockMultiplier), LX_NUM(VariableTextFields),
        LX_NUM(LayoutWizardUsed), LX_NUM(LayoutValue1), LX_NUM(LayoutValue2), LX_NUM(LayoutValue3),
        LX_NUM(LayoutValue4), LX_NUM(LayoutMargin), LX_NUM(CondensingMode), LX_NUM(CondensingFactor),
        LX_NUM(Kerning), LX_LIST(JobInfo), LX_NUM(MatrixTextMode), LX_LIST(MatrixTextList1),
        LX_LIST(MatrixTextList2), LX_LIST(MatrixTextList3), LX_LIST(MatrixTextList4), LX_NUM(ElOption),
        LX_NUM(ElFactor), LX_NUM(PrintedCount), LX_NUM(SheetValue1), LX_NUM(SheetValue2), LX_NUM(SheetWidth),
        LX_NUM(SheetHeight), LX_NUM(SheetCopiesX), LX_NUM(SheetCopiesY), LX_NUM(SheetValue3),
        LX_NUM(SheetValue4), LX_NUM(SheetPlacement), LX_NUM(PasswordProtected), LX_STR(Password),
        LX_NUM(PasswordLevel),
        {QStringLiteral("BackgroundBitmap"),
         [](const TBMJob &j, const TJobHeaderExtras &) { return ImageJson(j.BackgroundBitmap); }},
        LX_NUM(BackgroundVisible), LX_NUM(BackgroundAlpha), LX_STR(BackgroundFileName), LX_NUM(OutputMode),
        LX_STR(PrinterName), LX_NUM(ShowCommentHint), LX_NUM(LayoutPlateWidth), LX_NUM(LayoutPlateHeight),
        LX_NUM(EngraveBorderColor), LX_NUM(EngraveBorderTolerance), LX_NUM(MatrixCopyCount),
        LX_NUM(MatrixColumns), LX_NUM(MatrixRows),
    };
#undef LX_NUM
#undef LX_STR
#undef LX_LIST
#undef LX_EXTRA
    return fields;
}

// The prefix "PrinterLayout." is 14 characters long, so "PrinterLayout.20" asks for member 20.
// Other names go through the table, and an unknown one is recorded as a failure.
inline QJsonValue HeaderField(const TBMJob &j, const TJobHeaderExtras &x, const QString &name)
{
    if (name.startsWith(QLatin1String("PrinterLayout.")))
        return j.PrinterLayout.Member(name.mid(14).toInt());
    const auto it = HeaderFields().find(name);
    if (it == HeaderFields().end()) {
        ADD_FAILURE() << "no header field " << name.toStdString();
        return {};
    }
    return it->second(j, x);
}

// "option": the value the reader was given for a file without the field.
inline void ExpectHeader(const TBMJob &actual, const TJobHeaderExtras &extras, const QJsonObject &expected,
                         int optionKerning, const std::string &where)
{
    const TBMJob fresh;
    // Default extras stand beside the fresh job, because a name under "unchanged" may belong to
    // either source.
    const TJobHeaderExtras noExtras;
    for (const QString &key : expected.keys()) {
        if (key == QLatin1String("unchanged"))
            continue;
        QJsonValue want = expected.value(key);
        // The string "option" is a marker and not a value, whichever key it stands under: it is
        // replaced by the number the caller passed. A text field can therefore not use the word
        // itself as its expected value.
        if (want.isString() && want.toString() == QLatin1String("option"))
            want = optionKerning;
        // For the layout the wanted keys choose the members that are read, so a fixture may list
        // just those its file carries.
        QJsonValue got = key == QLatin1String("PrinterLayout")
                             ? PrinterLayoutJson(actual.PrinterLayout, want.toObject().keys())
                             : HeaderField(actual, extras, key);
        EXPECT_TRUE(SameJson(got, want)) << where << " header field " << key.toStdString() << ": read "
                                         << Show(got) << ", written " << Show(want);
    }
    for (const QJsonValue &name : expected.value(QStringLiteral("unchanged")).toArray()) {
        const QString key = name.toString();
        // Members 10 and 11 stand in the first block after the objects.
        TPrinterLayout layout = actual.PrinterLayout;
        // The two border members are set back to their defaults in a copy, so the comparison with
        // the fresh layout ignores them and the actual job stays as it was. ExpectTrailingJob
        // checks them against their own block.
        layout.MultiMatrixBorder = fresh.PrinterLayout.MultiMatrixBorder;
        layout.MultiMatrixBorderColor = fresh.PrinterLayout.MultiMatrixBorderColor;
        // An unchanged layout is compared as a whole with operator==, so both sides are booleans
        // here, and a failure prints [false] against [true] without telling which member differs.
        const QJsonValue got = key == QLatin1String("PrinterLayout")
                                   ? QJsonValue(layout == fresh.PrinterLayout)
                                   : HeaderField(actual, extras, key);
        const QJsonValue want = key == QLatin1String("PrinterLayout") ? QJsonValue(true)
                                                                      : HeaderField(fresh, noExtras, key);
        EXPECT_TRUE(SameJson(got, want)) << where << " header field " << key.toStdString()
                                         << " should keep its value: read " << Show(got) << ", fresh " << Show(want);
    }
}

// The wide device mode of PrinterChoice against the generator's values.
inline void ExpectPrinterChoice(const QByteArray &choice, const QJsonObject &p, const std::string &where)
{
    // Reads a little-endian 16-bit value. The casts to an unsigned byte matter where char is
    // signed: the byte 220 would otherwise be widened as -36 and spoil the high bits.
    auto word = [&](int offset) { return int(std::uint8_t(choice[offset]) | (std::uint8_t(choice[offset + 1]) << 8)); };
    // Puts the low word first. The high word is made unsigned before the shift, so that values
    // from 0x8000 upwards do not run into the sign bit of an int.
    auto dword = [&](int offset) { return std::uint32_t(word(offset)) | (std::uint32_t(word(offset + 2)) << 16); };
    auto name = [&](int offset) {
        QString s;
        // A name field holds at most 32 UTF-16 units, 64 bytes, and ends early at a zero unit. The
        // limit keeps a name that fills its field from running on into the next one: the first
        // name covers offsets 0 to 63, and the following value starts at 64.
        for (int i = 0; i < 32 && word(offset + 2 * i) != 0; ++i)
            s.append(QChar(char16_t(word(offset + 2 * i))));
        return s;
    };
    // The size check comes first and is an ASSERT because every read below indexes the array
    // without a check of its own. On failure it leaves this function, though not the calling test.
    ASSERT_EQ(choice.size(), PrinterChoiceSize) << where;
    EXPECT_EQ(name(0), p.value("deviceName").toString()) << where;
    EXPECT_EQ(word(64), p.value("specVersion").toInt()) << where;
    EXPECT_EQ(word(66), p.value("driverVersion").toInt()) << where;
    EXPECT_EQ(word(68), 220) << where << " dmSize";
    EXPECT_EQ(word(70), p.value("driverExtra").toInt()) << where;
    // Compared as doubles because toInt() gives 0 for a number beyond the int range, which an
    // unsigned 32-bit value can be.
    EXPECT_EQ(double(dword(72)), p.value("fields").toDouble()) << where;
    const QJsonArray shorts = p.value("shorts").toArray();
    // Thirteen signed 16-bit values fill offsets 76 to 101, right up to the form name at 102.
    // Entries missing from the expected array count as 0.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(std::int16_t(word(76 + 2 * i)), shorts.at(i).toInt()) << where << " short " << i;
    EXPECT_EQ(name(102), p.value("formName").toString()) << where;
    EXPECT_EQ(word(166), p.value("logPixels").toInt()) << where;
    const QJsonArray longs = p.value("longs").toArray();
    // Thirteen 32-bit values fill offsets 168 to 219. They are read as unsigned, so the
    // expectation must list them that way too: the bytes of -1 compare as 4294967295.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(double(dword(168 + 4 * i)), longs.at(i).toDouble()) << where << " long " << i;
    const int extra = p.value("driverExtra").toInt();
    // Driver data starts right after the 220 bytes of the fixed part and is compared as lower-case
    // hex.
    EXPECT_EQ(choice.mid(220, extra).toHex(), p.value("driverData").toString().toLatin1()) << where;
    // Everything after the driver data must be zero up to the fixed size. With 2 extra bytes the
    // zeros start at offset 222, so leftovers from a longer device mode would show.
    EXPECT_EQ(choice.mid(220 + extra), QByteArray(PrinterChoiceSize - 220 - extra, '\0')) << where;
}

// ---- blocks after the objects ----

inline QJsonObject PartListEntryJson(const TPDFListEntry &e)
{
    // PreviewDirty and ChangeKind are left out because they are not compared with the fixture;
    // ExpectTrailingJob tests them against fixed values.
    return {{"Reserved", e.Reserved},         {"FilePath", e.FilePath},         {"Designation", e.Designation},
            {"PlacedCount", e.PlacedCount},   {"Quantity", e.Quantity},         {"PositionName", e.PositionName},
            {"MaterialName", e.MaterialName}, {"Version", e.Version},           {"SubNumber", e.SubNumber}};
}

// Used for both sides: for the job that was read and, when the block is absent, for a fresh one. A
// fixture with the block must list exactly these keys, since SameJson compares key sets.
inline QJsonObject JobDataJson(const TBMJob &j)
{
    return {{"Materialcode", j.Materialcode},
            {"MaterialCodeName", j.MaterialCodeName},
            {"RessourceID", j.RessourceID},
            {"ResourceName", j.ResourceName},
            {"CustomerName", j.CustomerName},
            {"CustomerID", j.CustomerID},
            {"ArticleNo", j.ArticleNo},
            {"ArticleVersionNo", j.ArticleVersionNo},
            {"JobDataFileName", j.JobDataFileName},
            {"JobWorksteps", QJsonArray::fromStringList(j.JobWorksteps)}};
}

// The job values the blocks after the objects carry, against the
// generator's; a block the file lacks leaves what a fresh job holds.
inline void ExpectTrailingJob(const TBMJob &job, const QJsonObject &t, const std::string &where)
{
    const TBMJob fresh;
    // A block the expectation does not name gives an undefined value, so isArray() is false and
    // the default is wanted. The same test on the type decides for the other blocks below.
    const QJsonValue layout = t.value("printLayout");
    EXPECT_EQ(job.PrinterLayout.MultiMatrixBorder,
              layout.isArray() ? layout[0].toInt() : fresh.PrinterLayout.MultiMatrixBorder) << where;
    EXPECT_EQ(job.PrinterLayout.MultiMatrixBorderColor,
              layout.isArray() ? layout[1].toInt() : fresh.PrinterLayout.MultiMatrixBorderColor) << where;

    const QJsonObject given = t.value("autoJob").toObject();
    const TBMObject freshObject;
    // Object 0 is left out; in a job made by FillRichJob that is the plate. The block's entries
    // are keyed by object index as text and hold [FieldKind, Placeholder], so "3": [2, "abc"]
    // wants 2 and "abc" on object 3. An object without an entry must hold the defaults.
    for (int i = 1; i < job.Count(); ++i) {
        const QJsonArray v = given.value(QString::number(i)).toArray();
        EXPECT_EQ(job.Items(i).FieldKind, v.isEmpty() ? freshObject.FieldKind : v[0].toInt())
            << where << " object " << i;
        EXPECT_EQ(job.Items(i).Placeholder, v.isEmpty() ? freshObject.Placeholder : v[1].toString())
            << where << " object " << i;
    }

    const QJsonValue list = t.value("partList");
    QJsonArray entries;
    for (const TPDFListEntry &e : job.PDFPartList)
        entries.append(PartListEntryJson(e));
    // Without the block the part list must be empty. With it, the entries must match in number and
    // order.
    EXPECT_TRUE(SameJson(entries, list.isObject() ? list["entries"] : QJsonArray())) << where << " " << Show(entries);
    const QJsonObject header = list.isObject() ? list["header"].toObject() : QJsonObject();
    auto expectHeader = [&](const QString &got, const char *key, const QString &freshValue) {
        // Two kinds of absence differ here: without the block the fresh job's text is wanted, but
        // a block that lacks this one key wants an empty string.
        EXPECT_EQ(got, list.isObject() ? header.value(QLatin1String(key)).toString() : freshValue) << where << " " << key;
    };
    expectHeader(job.PartListName, "PartListName", fresh.PartListName);
    expectHeader(job.PartListDate, "PartListDate", fresh.PartListDate);
    expectHeader(job.PDFSetName, "PDFSetName", fresh.PDFSetName);
    expectHeader(job.PDFSetVersion, "PDFSetVersion", fresh.PDFSetVersion);
    expectHeader(job.PartListImportDate, "PartListImportDate", fresh.PartListImportDate);
    expectHeader(job.PartListFileName, "PartListFileName", fresh.PartListFileName);
    // Entries that come from a file must arrive with the preview marked dirty and no change
    // recorded, whatever the fixture holds.
    for (const TPDFListEntry &e : job.PDFPartList) {
        EXPECT_EQ(e.PreviewDirty, 1) << where;
        EXPECT_EQ(e.ChangeKind, 0) << where;
    }

    const QJsonValue driver = t.value("printerDriverSettings");
    // Here the fallback is an empty list written out, not the value of a fresh job.
    EXPECT_EQ(job.PrinterDriverSettings, driver.isArray() ? driver.toVariant().toStringList() : QStringList())
        << where;
    const QJsonValue marks = t.value("printMarks");
    EXPECT_EQ(job.PrintMarksHeaderText, marks.isArray() ? marks[0].toInt() : fresh.PrintMarksHeaderText) << where;
    EXPECT_EQ(job.BorderAllowance, marks.isArray() ? marks[1].toInt() : fresh.BorderAllowance) << where;
    const QJsonValue data = t.value("jobData");
    EXPECT_TRUE(SameJson(JobDataJson(job), data.isObject() ? data : QJsonValue(JobDataJson(fresh))))
        << where << " " << Show(JobDataJson(job));
}

// ---- a job with every stored field set ----

inline std::unique_ptr<TBMObject> RichObject(std::uint8_t kind, int n)
{
    // Takes the object's kind and a number n that is mixed into several values, such as XL = 10 +
    // n and the name, so that objects read back in the wrong order or from the wrong offset
    // differ. The caller gets ownership and can still adjust the object before adding it.
    auto o = std::make_unique<TBMObject>();
    TBMObject &x = *o;
    x.Marked = 1;
    x.Kind = kind;
    x.XL = 10 + n;
    x.XR = 2000 + n;
    x.YL = -30 - n;
    x.YR = 4000;
    x.Height = 500 + n;
    x.Width = 700;
    x.FontName = QStringLiteral("Norm West 1L (1451-3).QV2");
    x.FontStyle = 3;
    x.Size = 350;
    // Latin-1 holds ä and ß but not €, so a path that narrows the text to Latin-1 shows up as a
    // difference.
    x.Lines = {QStringLiteral("Zeile %1 äß €").arg(n), QStringLiteral("zwei")};
    // Whole numbers as text, including a negative one, because ObjectFields turns the strings into
    // integers for the comparison.
    x.Quantities = {QStringLiteral("2"), QStringLiteral("-7")};
    // Points go to these two kinds alone; the others keep an empty list. The values 50000 and
    // -60000 lie outside the signed 16-bit range, so storing them too narrow would change them.
    if (kind == ObjectKind::Polyline || kind == ObjectKind::DrillMark)
        x.Points = {{1, 2, 1}, {-3, 4, 0}, {50000, -60000, 2}};
    QImage bitmap(4, 3, QImage::Format_RGB32);
    // The twelve pixels all differ, and their bytes stand in the ratio 1 : 2 : 3, so flipped rows
    // or swapped colour channels are noticed. For n = 1, pixel (2, 1) gets 0x010203 * 7 =
    // 0x070E15. With n up to 5 the factor stays at 16 or below, so no byte carries into the next.
    for (int y = 0; y < 3; ++y)
        for (int xx = 0; xx < 4; ++xx)
            bitmap.setPixel(xx, y, RgbFromColor(0x010203 * (xx + 4 * y + n)));
    x.Bitmap = bitmap;
    x.FillColor = 0x00332211;
    x.ImageMode = 2;
    x.Rotation = 450;
    x.NumLines = 2;
    x.LineSpacing = 1.375;
    x.SpareByte = 4;
    x.Slant = -100;
    x.GroupIndex = 3;
    x.Group = 7;
    x.SpareInt1 = -1;
    x.SpareInt2 = 123456;
    x.Tool = 3;
    x.EngraveBorder = 1;
    x.BorderKind = 2;
    x.TextOption = 5;
    x.GroupOption = 1;
    x.AnchorPos = 9;
    x.TrueType = 0;
    x.UXL = 1;
    x.UXR = 2;
    x.UYL = 3;
    x.UYR = 4;
    x.EngraveMode = 3;
    x.TextFlags.Bits = 0x5A43A5; // element 15 stays clear: files before GD128 cannot hold it
    x.MirrorFlags = 3;
    x.AnchorX = 555;
    x.AnchorY = -666;
    x.NeedsRefresh = 1;
    x.ScaleX = 0.625;
    x.ScaleY = 2.5;
    // Filled by position, so the order of the members in TEngraveParameters decides which one gets
    // which number. The values differ from one another, which makes two swapped members visible.
    x.EngraveParams = {11, 12, 13, 14, 15, 16, 1, -17, 18, 19, 20, 21, 22, 23, 24};
    x.ToolpathCorrection = 2;
    x.MillDirection = 1;
    x.Radius = 99;
    x.CenterX = 98;
    x.CenterY = 97;
    x.ArcStart = 96;
    x.ArcEnd = 95;
    x.ArcMode = 1;
    x.CharSpacing = 1.0625;
    x.SpareReal = -2.0;
    x.PauseMode = 1;
    x.CleaningDepth = 44;
    x.MultiPass = 1;
    x.CleaningPass = 1;
    x.IdealWidth = 0.9375;
    x.LayoutLine = 5;
    x.LayoutField = 6;
    x.Links = {{4, 1, 1}, {8, 2, 0}};
    x.LineColor = 0x00445566;
    x.SpareByte2 = 8;
    x.SpareInt3 = 31;
    x.SpareInt4 = 32;
    x.SpareInt5 = 33;
    x.SpareInt6 = 34;
    x.FontType = 0;
    x.DrawnFlag = 0;
    x.Name = QStringLiteral("Objekt %1").arg(n);
    // The number k is part of the integer and text values, so one stored under the wrong number is
    // noticed: for k = 3 and n = 2 a 32-bit value is 3002. The setter must fit the type that
    // TypeOf reports, as in the matching loop of ObjectFields.
    for (int k = 1; k <= TObjectExtension::Count; ++k) {
        switch (TObjectExtension::TypeOf(k)) {
        case TObjectExtension::Type::Int32: x.Extension.SetInt32(k, 1000 * k + n); break;
        case TObjectExtension::Type::Int16: x.Extension.SetInt16(k, std::int16_t(-k)); break;
        case TObjectExtension::Type::WideString: x.Extension.SetText(k, QStringLiteral("Ext ✓ %1").arg(k)); break;
        case TObjectExtension::Type::Bytes8: x.Extension.SetEightBytes(k, {1, 2, 3, 4, 5, 6, 7, 8}); break;
        case TObjectExtension::Type::Bytes4: break; // reserved
        }
    }
    x.Font = {QStringLiteral("Liberation Serif"), -15, 9};
    x.BarColor = 0x00FF0000;
    x.BarBackColor = 0x0000FF00;
    x.SpareWord1 = 17;
    // The smiley is not in Windows-1252, so this text survives only where it is stored as Unicode.
    x.BarcodeData = QStringLiteral("4711 ☺");
    x.UseLineColor = 1;
    x.UseFillColor = 1;
    x.VariableGraphic = 1;
    x.ColumnOption1 = 0;
    x.SpareWord2 = 21;
    x.SpareText = QStringLiteral("Rest");
    x.SpareInt7 = 22;
    x.SpareWord3 = 23;
    x.BarcodeInputMode = 100;
    x.SeparatorText = QStringLiteral(",");
    x.SeparatorKind = 1;
    x.DividerText = QStringLiteral("|");
    x.Symbology = 8;
    x.ShowBarcodeText = 1;
    x.ModuleSize = 33;
    x.ModuleSize2 = 44;
    x.FillColorCopy = 0x00010101;
    x.LineColorCopy = 0x00020202;
    x.BarcodeByte = 9;
    x.BarcodeFontName = QStringLiteral("DejaVu Sans");
    x.BarcodeValue1 = 55;
    x.ModuleChoice = 3;
    x.SymbolVersion = 12;
    x.BarHeight = 1800;
    x.PDFData.FileName = QStringLiteral("C:\\PDF\\Teil.pdf");
    x.PDFData.UsePDFPageSize = 1;
    x.PDFData.EmbedPDFData = 1;
    x.PDFData.ContentLeft = 2.25;
    x.PDFData.ContentTop = -4.5;
    x.PDFData.ContentWidth = 1000;
    x.PDFData.ContentHeight = 750;
    x.PDFData.FileNameSource = 2;
    x.PDFData.PageNo = 3;
    x.PDFData.FileNameColumn = 4;
    // The length is given because the data holds a zero byte: 8 characters, a line feed, 0 and 1
    // make 11. Without it QByteArray would stop at the zero and keep 9 bytes.
    x.PDFData.PDFData = QByteArray("%PDF-1.7\n\x00\x01", 11);
    x.PDFData.Rotation = 2;
    x.PDFData.JobPage = 5;
    x.PDFData.PositionName = QStringLiteral("7#12");
    x.PDFData.PositionNoSide = 3;
    x.PDFData.Locked = 1;
    x.PDFData.ScaleToFrameSize = 1;
    x.PDFData.ShowPositionNo = 1;
    x.ColumnOption2 = 1;
    return o;
}

// A job whose header fields all differ from a fresh job's, with the plate
// and one object of each kind the record treats apart.
inline void FillRichJob(TBMJob &job)
{
    // The plate goes in first, so in a job that starts out empty it becomes object 0, and each
    // later object's n equals its index. Its size is set before the move, as the pointer is empty
    // afterwards.
    auto plate = RichObject(ObjectKind::Plate, 0);
    plate->Width = 30000;
    plate->Height = 20000;
    job.AddObject(std::move(plate));
    job.AddObject(RichObject(ObjectKind::Polyline, 1));
    job.AddObject(RichObject(ObjectKind::DataHeader, 2));
    job.AddObject(RichObject(ObjectKind::Character, 3));
    job.AddObject(RichObject(ObjectKind::Picture, 4));
    job.AddObject(RichObject(ObjectKind::DrillMark, 5));
    // Six copies fit the 2 columns by 3 rows set below; keep the three values in step.
    job.MatrixCopyCount = 6;
    job.MatrixColumns = 2;
    job.MatrixRows = 3;
    job.NoFillMode = 1;
    job.Resolution = 2;
    job.RelativeCoordinates = 1;
    job.NewJobMark = 1;
    job.ToolSimulation = 1;
    job.ShowTextFrames = 1;
    job.XOrigin = 12;
    job.YOrigin = -13;
    job.MaterialType = 4;
    job.MaterialColor = 5;
    job.SurfaceColor = 0x00101010;
    job.SubstrateColor = 0x00202020;
    job.BreachColor = 0x00303030;
    job.NoEngraveColor = 0x00404040;
    job.ProgramColor = 0x00505050;
    job.LayoutLineCount = 3;
    job.LayoutColumnCount = 4;
    job.LayoutFirstLine = 1;
    job.LayoutLastLine = 8;
    job.LayoutTextPercent = 40.5;
    job.TextBlockOffset = 1.25;
    job.TextBlockMultiplier = 2.75;
    job.VariableTextFields = 1;
    job.LayoutWizardUsed = 1;
    job.LayoutValue1 = 1;
    job.LayoutValue2 = 2;
    job.LayoutValue3 = 3;
    job.LayoutValue4 = 4;
    job.LayoutMargin = 0.25;
    job.CondensingMode = 1;
    job.CondensingFactor = 0.75;
    job.Kerning = 1;
    job.JobInfo = {QStringLiteral("Kunde"), QStringLiteral("Datum"), QStringLiteral("Material ä")};
    job.MatrixTextMode = 2;
    job.MatrixTextList1 = {QStringLiteral("x1"), QStringLiteral("x2")};
    job.MatrixTextList2 = {QStringLiteral("y1")};
    job.MatrixTextList3 = {QStringLiteral("z")};
    job.MatrixTextList4 = {QStringLiteral("w1"), QStringLiteral("w2")};
    job.ElOption = 1;
    job.ElFactor = 9500;
    job.PrintedCount = 17;
    job.SheetValue1 = 1;
    job.SheetValue2 = 2;
    job.SheetWidth = 3;
    job.SheetHeight = 4;
    job.SheetCopiesX = 5;
    job.SheetCopiesY = 6;
    job.SheetValue3 = 7;
    job.SheetValue4 = 8;
    job.SheetPlacement = 1;
    job.PasswordProtected = 1;
    job.Password = QStringLiteral("pw");
    job.PasswordLevel = 1;
    // Each member gets 100 plus its own number, so member 12 holds 112 and two swapped members are
    // noticed. Members 10 and 11 are left out of the loop.
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19, 34, 35})
        job.PrinterLayout.SetMember(m, 100 + m);
    // The two bytes differ, so a swap would turn 0x0302, which is 770, into 0x0203.
    job.PrinterLayout.SetMember(20, 0x0302);
    job.PrinterLayout.SetMember(33, 5);
    QImage background(3, 2, QImage::Format_RGB32);
    // One colour for all six pixels: this shows a wrong size or swapped channels, but not a wrong
    // order of pixels.
    background.fill(RgbFromColor(0x00123456));
    job.BackgroundBitmap = background;
    job.BackgroundVisible = 1;
    job.BackgroundAlpha = 77;
    job.BackgroundFileName = QStringLiteral("bg.bmp");
    job.OutputMode = 5;
    job.PrinterName = QStringLiteral("Drucker");
    job.ShowCommentHint = 1;
    job.LayoutPlateWidth = 30000;
    job.LayoutPlateHeight = 20000;
    job.EngraveBorderColor = 0x00FF00FF;
    job.EngraveBorderTolerance = 150;
    // A device mode with a name and two bytes of driver data.
    job.PrinterChoice[0] = 'P';
    job.PrinterChoice[2] = 'R';
    // Offset 68 holds the size of the fixed part and 70 the count of driver bytes, both
    // little-endian with a high byte of zero. The cast is needed because 220 is beyond a signed
    // char. The data at 220 and 221 must agree with the count of 2, as ExpectPrinterChoice wants
    // zeros after it.
    job.PrinterChoice[68] = char(220);
    job.PrinterChoice[70] = 2;
    job.PrinterChoice[220] = 0x55;
    job.PrinterChoice[221] = 0x66;
}

} // namespace lx::test
