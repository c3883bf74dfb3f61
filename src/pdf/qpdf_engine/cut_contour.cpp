/*
 * Finds the strokes drawn in a cut colour on a PDF page, measures them, and can take them out of
 * the print content or write them to a page of their own. ContentScanner walks one content stream
 * and keeps the graphics state; ContentHooks answers what the stream's names mean, from qpdf
 * resources or from a plain set of names. Forms are scanned by nested scanners that share one
 * PageWork. Removal is recorded as byte edits and applied to the document after the whole page has
 * been read. A separate pass renames one Pantone separation to the cut colorant.
 */
#include "pdf/cut_contour.h"

#include <QFile>
#include <QFileInfo>
#include <QTransform>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "i18n/language_text_store.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_messages.h"

namespace lx {

namespace {

// A point is 1/72 inch and a model unit 1/2540 inch, or 0.01 mm, so a 72 point line measures 2540
// units.
constexpr double kModelUnitsPerPoint = 2540.0 / 72.0;

// PDF numbers always use "."; a leading "+" is allowed in PDF but not by
// from_chars.
bool ReadNumber(const std::string &text, double *value)
{
    const char *b = text.data();
    const char *e = b + text.size();
    if (b != e && *b == '+')
        ++b;
    if (b == e)
        return false;
    const auto [ptr, ec] = std::from_chars(b, e, *value);
    // The whole text must be used up, so "1.5x" fails. from_chars also accepts "inf" and "nan",
    // which the finite check turns away.
    return ec == std::errc() && ptr == e && std::isfinite(*value);
}

// Separates a broken number from an unknown operator. No PDF operator starts with one of these
// characters, so such a word can be reported while unknown operators pass.
bool LooksNumeric(const std::string &word)
{
    return !word.empty() && std::string_view("+-.0123456789").find(word[0]) != std::string_view::npos;
}

QString MalformedMessage(const QString &file, int page, long long offset)
{
    QString message = LanguagePropertyDialog().GetText(98500);
    // The built-in English text stands in when the language store has none. A content without a
    // file, as in SplitCutContent, is shown as "-".
    if (message.isEmpty())
        message = QStringLiteral("PDF \"%1\" (%2): malformed content at byte %3");
    const QString name = file.isEmpty() ? QStringLiteral("-") : file;
    message.replace(QLatin1String("%1"), name);
    message.replace(QLatin1String("%2"), QString::number(page));
    message.replace(QLatin1String("%3"), QString::number(offset));
    return message;
}

// The part of the PDF graphics state that cut detection needs. It is copied as a whole by q and
// when a form is entered. The fill colour is held as ready stroking text because Paint may have to
// outline a fill in its own colour: "0 1 1 0 k" is stored as "0 1 1 0 K".
struct GState {
    QTransform ctm;
    // Set when CS selects a cut space; another CS or a device colour operator (G, RG, K) ends it.
    bool strokeCut = false;
    std::string fillSpace;         // the fill colour space as a stroking operation
    std::string fillColor = "0 G"; // the fill colour as a stroking operation
    double lineWidth = 1.0;
    int lineCap = 0;
    int lineJoin = 0;
};

// What a content's resources say; the page layer answers from qpdf, the
// text layer from a set of names.
class ContentHooks {
public:
    virtual ~ContentHooks() = default;
    // The name comes without its leading slash.
    virtual bool IsCutSpace(const std::string &name) = 0;
    // A fill or an inline image selects a cut colour space.
    virtual void CutSpaceKept() {}
    // Draws the XObject name; false with *offset unset on a malformed form.
    virtual bool DrawXObject(const std::string &name, const GState &state) = 0;
};

// A token waiting for its operator. Brackets of arrays are operands of their own here, and number
// means something only for the integer and real types.
struct Operand {
    QPDFTokenizer::token_type_e type;
    std::string value;
    double number = 0;
    bool IsNumber() const
    {
        return type == QPDFTokenizer::tt_integer || type == QPDFTokenizer::tt_real;
    }
};

// Reads one content stream, appends its cut strokes to the paths in page coordinates and collects
// the edits that would remove them. Run does not clear the path, the stack or the edits, so each
// content needs a new scanner.
class ContentScanner {
public:
    ContentScanner(ContentHooks &hooks, const CutRemovalOptions *removal, std::vector<CutPath> *paths)
        : m_hooks(hooks), m_removal(removal), m_paths(paths)
    {
    }

    double length = 0; // points
    // Counts bytes in the content given to Run. It stays -1 when a form failed; formFailed then
    // tells the caller to use the offset the hooks recorded.
    long long badOffset = -1;
    bool formFailed = false;

    // rewritten is filled only when removing; changed tells whether it differs.
    bool Run(const std::string &content, const GState &start, std::string *rewritten, bool *changed)
    {
        m_content = &content;
        m_state = start;
        auto input = std::make_shared<BufferInputSource>("content", content);
        QPDFTokenizer tokenizer;
        // Makes the end of the content a token of its own instead of an error, so the loop can end
        // on it.
        tokenizer.allowEOF();
        std::vector<Operand> operands;
        // Offset of the first operand since the last operator, or -1. An edit can thus cover "/Cut
        // CS" from the slash on, not just the operator.
        qpdf_offset_t operandStart = -1;
        try {
            for (;;) {
                // The last argument asks for bad tokens to be returned rather than thrown, so
                // their offset can be reported.
                QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
                const qpdf_offset_t at = input->getLastOffset();
                const auto type = token.getType();
                if (type == QPDFTokenizer::tt_eof)
                    break;
                if (type == QPDFTokenizer::tt_bad)
                    return Bad(at);
                if (type == QPDFTokenizer::tt_word) {
                    const std::string &op = token.getValue();
                    const qpdf_offset_t end = input->tell();
                    if (!Operator(op, operands, operandStart < 0 ? at : operandStart, at, end))
                        return false;
                    operands.clear();
                    operandStart = -1;
                    if (op == "ID") {
                        // One white-space byte separates ID from the image data. The data is then
                        // read as a single token; otherwise its raw bytes would be taken for
                        // operators.
                        char skip = 0;
                        input->read(&skip, 1);
                        tokenizer.expectInlineImage(input);
                        QPDFTokenizer::Token data = tokenizer.readToken(input, "content", true);
                        if (data.getType() != QPDFTokenizer::tt_inline_image)
                            return Bad(input->getLastOffset());
                    }
                    continue;
                }
                if (operandStart < 0)
                    operandStart = at;
                Operand o{type, token.getValue()};
                if (o.IsNumber() && !ReadNumber(token.getValue(), &o.number))
                    return Bad(at);
                operands.push_back(std::move(o));
            }
        } catch (const std::exception &) {
            // Exceptions from qpdf, also those raised inside the hooks, end the scan at the
            // current read position.
            return Bad(input->tell());
        }
        if (changed)
            *changed = !m_edits.empty();
        // Copies the bytes between the edits and puts each edit's text in place of its range. This
        // relies on the edits being in order and not overlapping, which Replace sees to.
        if (rewritten) {
            std::string out;
            out.reserve(content.size());
            size_t from = 0;
            for (const Edit &e : m_edits) {
                out.append(content, from, size_t(e.start) - from);
                out += e.text;
                from = size_t(e.end);
            }
            out.append(content, from, std::string::npos);
            *rewritten = std::move(out);
        }
        return true;
    }

private:
    // Covers the bytes from start up to, but not including, end.
    struct Edit {
        qpdf_offset_t start, end;
        std::string text;
    };

    bool Bad(qpdf_offset_t at)
    {
        badOffset = at;
        return false;
    }

    void Replace(qpdf_offset_t start, qpdf_offset_t end, std::string text)
    {
        if (!m_removal)
            return;
        // A new edit swallows earlier ones that begin inside its range. With a path from byte 10
        // and an edit at 30, replacing from 10 drops the one at 30, so the list stays sorted and
        // free of overlaps.
        while (!m_edits.empty() && m_edits.back().start >= start)
            m_edits.pop_back();
        m_edits.push_back({start, end, std::move(text)});
    }

    // Reads the last n operands, so extra ones in front are ignored: 9 1 2 with n = 2 gives 1 and
    // 2. v must have room for n values.
    bool Numbers(const std::vector<Operand> &ops, size_t n, double *v) const
    {
        if (ops.size() < n)
            return false;
        for (size_t i = 0; i < n; ++i) {
            const Operand &o = ops[ops.size() - n + i];
            if (!o.IsNumber())
                return false;
            v[i] = o.number;
        }
        return true;
    }

    // Returns the operands exactly as written, without the white space before the operator. With
    // no operands start equals opAt and the result is empty.
    std::string OperandText(qpdf_offset_t start, qpdf_offset_t opAt) const
    {
        std::string s = m_content->substr(size_t(start), size_t(opAt - start));
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
            s.pop_back();
        return s;
    }

    // Points are mapped when the path is built, so a later cm does not move points already added.
    QPointF Map(double x, double y) const { return m_state.ctm.map(QPointF(x, y)); }

    // Keeps the first offset only. A path made of several m, l or re operators is then edited as
    // one range, from its first operand to the painting operator.
    void BeginPath(qpdf_offset_t start)
    {
        if (m_pathStart < 0)
            m_pathStart = start;
    }

    void EndPath()
    {
        m_path = QPainterPath();
        m_pathStart = -1;
        m_clip = false;
    }

    // Applies one operator to the state. start is its first operand, opAt the operator itself and
    // end the byte after it. Operators not handled here stay in the content untouched; returning
    // false stops the scan.
    bool Operator(const std::string &op, const std::vector<Operand> &ops, qpdf_offset_t start,
                  qpdf_offset_t opAt, qpdf_offset_t end)
    {
        // Six values are the most that a handled operator takes, for cm and c.
        double v[6];
        auto need = [&](size_t n) { return Numbers(ops, n, v); };
        auto lastName = [&]() -> std::string {
            if (ops.empty() || ops.back().type != QPDFTokenizer::tt_name)
                return {};
            return ops.back().value.substr(1);
        };
        if (op == "q") {
            m_stack.push_back(m_state);
        } else if (op == "Q") {
            // A Q without a matching q is ignored rather than treated as malformed.
            if (!m_stack.empty()) {
                m_state = m_stack.back();
                m_stack.pop_back();
            }
        } else if (op == "cm") {
            if (!need(6))
                return Bad(start);
            // Qt applies the left matrix first, so the new matrix acts before the existing one.
            // After "2 0 0 2 0 0 cm", "1 0 0 1 10 0 cm" moves the origin to (20, 0).
            m_state.ctm = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]) * m_state.ctm;
        } else if (op == "w") {
            if (!need(1))
                return Bad(start);
            m_state.lineWidth = v[0];
        } else if (op == "J" || op == "j") {
            if (!need(1))
                return Bad(start);
            (op == "J" ? m_state.lineCap : m_state.lineJoin) = int(std::nearbyint(v[0]));
        } else if (op == "CS") {
            const std::string name = lastName();
            m_state.strokeCut = !name.empty() && m_hooks.IsCutSpace(name);
            if (m_state.strokeCut)
                Replace(start, end, " ");
        } else if (op == "SC" || op == "SCN") {
            // The tint has to go with the space that was removed, or it would be applied to
            // whatever stroking space was set before.
            if (m_state.strokeCut)
                Replace(start, end, " ");
        } else if (op == "G" || op == "RG" || op == "K") {
            m_state.strokeCut = false;
        } else if (op == "cs") {
            const std::string name = lastName();
            // Only strokes are removed, so a fill in a cut space still needs its definition in the
            // resources.
            if (!name.empty() && m_hooks.IsCutSpace(name))
                m_hooks.CutSpaceKept();
            m_state.fillSpace = OperandText(start, opAt) + " CS";
            // A colour set for the previous space has no meaning in the new one.
            m_state.fillColor.clear();
        } else if (op == "sc" || op == "scn") {
            m_state.fillColor = OperandText(start, opAt) + (op == "sc" ? " SC" : " SCN");
        } else if (op == "g" || op == "rg" || op == "k") {
            // Device operators choose the space as well, so no separate CS is needed: "1 0 0 rg"
            // becomes "1 0 0 RG".
            m_state.fillSpace.clear();
            m_state.fillColor = OperandText(start, opAt) + (op == "g" ? " G" : op == "rg" ? " RG" : " K");
        } else if (op == "m") {
            if (!need(2))
                return Bad(start);
            BeginPath(start);
            m_path.moveTo(Map(v[0], v[1]));
            // The current point stays in user space, unlike m_path, because later operators map it
            // through the matrix in force at that time.
            m_current = m_subpathStart = QPointF(v[0], v[1]);
        } else if (op == "l") {
            if (!need(2))
                return Bad(start);
            BeginPath(start);
            // Without this a line with no m before it would start at Qt's default origin instead
            // of the PDF current point.
            if (m_path.elementCount() == 0)
                m_path.moveTo(Map(m_current.x(), m_current.y()));
            m_path.lineTo(Map(v[0], v[1]));
            m_current = QPointF(v[0], v[1]);
        } else if (op == "c" || op == "v" || op == "y") {
            const size_t n = op == "c" ? 6 : 4;
            if (!need(n))
                return Bad(start);
            BeginPath(start);
            QPointF c1, c2, p;
            if (op == "c") {
                c1 = {v[0], v[1]}, c2 = {v[2], v[3]}, p = {v[4], v[5]};
            } else if (op == "v") {
                // v uses the current point as its first control point; y, below, ends on its
                // second one, so "1 1 2 2 y" has both at (2, 2).
                c1 = m_current, c2 = {v[0], v[1]}, p = {v[2], v[3]};
            } else {
                c1 = {v[0], v[1]}, c2 = {v[2], v[3]}, p = c2;
            }
            if (m_path.elementCount() == 0)
                m_path.moveTo(Map(m_current.x(), m_current.y()));
            m_path.cubicTo(Map(c1.x(), c1.y()), Map(c2.x(), c2.y()), Map(p.x(), p.y()));
            m_current = p;
        } else if (op == "re") {
            if (!need(4))
                return Bad(start);
            BeginPath(start);
            const double x = v[0], y = v[1], w = v[2], h = v[3];
            // Each corner is mapped by itself, so a rotated or skewed rectangle keeps its true
            // shape. Negative widths and heights need no special case.
            m_path.moveTo(Map(x, y));
            m_path.lineTo(Map(x + w, y));
            m_path.lineTo(Map(x + w, y + h));
            m_path.lineTo(Map(x, y + h));
            m_path.closeSubpath();
            m_current = m_subpathStart = QPointF(x, y);
        } else if (op == "h") {
            m_path.closeSubpath();
            m_current = m_subpathStart;
        } else if (op == "W" || op == "W*") {
            // Remembered until the painting operator, since a path that also clips must stay in
            // the content even if its stroke goes.
            m_clip = true;
        } else if (op == "S" || op == "s" || op == "f" || op == "F" || op == "f*" || op == "B"
                   || op == "B*" || op == "b" || op == "b*" || op == "n") {
            Paint(op, opAt, end);
        } else if (op == "Do") {
            const std::string name = lastName();
            if (!name.empty() && !m_hooks.DrawXObject(name, m_state)) {
                formFailed = true;
                return false;
            }
        } else if (op == "ID") {
            // An inline image in a cut colour space keeps that space.
            for (size_t i = 0; i + 1 < ops.size(); ++i)
                if (ops[i].type == QPDFTokenizer::tt_name
                    && (ops[i].value == "/CS" || ops[i].value == "/ColorSpace")
                    && ops[i + 1].type == QPDFTokenizer::tt_name
                    && m_hooks.IsCutSpace(ops[i + 1].value.substr(1)))
                    m_hooks.CutSpaceKept();
        } else if (LooksNumeric(op)) {
            return Bad(opAt); // "1,5" and the like
        }
        return true;
    }

    // Ends the current path. A cut stroke is recorded and, when removing, edited by case: a pure
    // stroke vanishes with its path, a clipping one becomes "n", and a filled one keeps its fill,
    // with or without a substitute outline.
    void Paint(const std::string &op, qpdf_offset_t opAt, qpdf_offset_t end)
    {
        const bool closes = op == "s" || op == "b" || op == "b*";
        const bool strokes = op == "S" || closes || op == "B" || op == "B*";
        if (closes)
            m_path.closeSubpath();
        // Paths that hold no more than a single move draw nothing here and are left alone.
        if (strokes && m_state.strokeCut && !m_path.isEmpty()) {
            const QTransform &m = m_state.ctm;
            // The square root of the area scale serves as one factor for the line width. A matrix
            // scaling by 2 and 8 gives 4, so a width of 0.5 becomes 2 points.
            const double scale = std::sqrt(std::abs(m.m11() * m.m22() - m.m12() * m.m21()));
            m_paths->push_back({m_path, m_state.lineWidth * scale, m_state.lineCap, m_state.lineJoin});
            length += m_path.length();
            if (op == "S" || op == "s") {
                if (m_clip || m_pathStart < 0)
                    Replace(opAt, end, "n");
                else
                    Replace(m_pathStart, end, " ");
            } else if (m_removal && m_removal->overprintFilled && !m_clip && m_pathStart >= 0) {
                // The fill keeps an outline in its own colour, so the cut
                // does not leave a white seam.
                std::string stroke = m_state.fillSpace;
                if (!stroke.empty())
                    stroke += ' ';
                stroke += m_state.fillColor.empty() ? std::string("0 G") : m_state.fillColor;
                // The width is given on the page; the path is drawn in user space.
                const double userWidth = scale > 0 ? m_removal->overprintWidth / scale
                                                   : m_removal->overprintWidth;
                // Fixed notation avoids an exponent, which PDF numbers do not allow. A page width
                // of 0.5 at scale 2 is written as "0.2500".
                const QString width = QString::number(userWidth, 'f', 4);
                // q and Q confine the substitute colour and width to this path. They would also
                // undo a clip set inside them, which is why clipping paths do not take this
                // branch.
                std::string text = "q " + stroke + ' ' + width.toStdString() + " w\n"
                                   + m_content->substr(size_t(m_pathStart), size_t(end - m_pathStart))
                                   + "\nQ";
                Replace(m_pathStart, end, text);
            } else {
                // The stroke is dropped and the fill rule kept: "B" and "b" become "f", "b*"
                // becomes "f*". Filling closes open subpaths by itself, so the closing step is not
                // missed.
                Replace(opAt, end, op.back() == '*' ? "f*" : "f");
            }
        }
        EndPath();
    }

    ContentHooks &m_hooks;
    // Null means scan only; Replace then records nothing.
    const CutRemovalOptions *m_removal;
    std::vector<CutPath> *m_paths;
    // Points at the caller's string, which must stay alive for the whole of Run.
    const std::string *m_content = nullptr;
    GState m_state;
    // Belongs to one content, so a surplus Q in a form cannot pop the state of the page that draws
    // it.
    std::vector<GState> m_stack;
    std::vector<Edit> m_edits;
    QPainterPath m_path;
    QPointF m_current, m_subpathStart;
    qpdf_offset_t m_pathStart = -1;
    bool m_clip = false;
};

// Answers for bare content from a set of names without slashes. It keeps a reference, so the set
// must outlive the hooks, and it passes over XObjects because there are no resources to find them
// in.
class NameHooks : public ContentHooks {
public:
    explicit NameHooks(const QSet<QByteArray> &names) : m_names(names) {}
    bool IsCutSpace(const std::string &name) override
    {
        return m_names.contains(QByteArray::fromStdString(name));
    }
    bool DrawXObject(const std::string &, const GState &) override { return true; }

private:
    const QSet<QByteArray> &m_names;
};

// Checks the family and the colorant name of a separation array. A missing resource arrives as
// null, is not an array and so counts as no cut space.
bool IsCutSpaceDefinition(QPDFObjectHandle def)
{
    if (!def.isArray() || def.getArrayNItems() < 2)
        return false;
    QPDFObjectHandle family = def.getArrayItem(0);
    QPDFObjectHandle colorant = def.getArrayItem(1);
    return family.isNameAndEquals("/Separation") && colorant.isName()
           && IsCutColorant(QString::fromStdString(colorant.getName().substr(1)));
}

// Shared by a page and the forms it draws.
struct PageWork {
    const CutRemovalOptions *removal = nullptr;
    std::vector<CutPath> paths;
    double length = 0; // points
    // For a form this counts bytes in the form's own decoded data, not in the page content.
    long long badOffset = -1;
    bool cutSpaceKept = false;
    // The dictionaries consulted during the scan, possibly more than once; a repeated pass simply
    // finds no cut entries left.
    std::vector<QPDFObjectHandle> spaceDicts;
    // A form drawn several times yields its paths at each place but is rewritten just once.
    std::set<QPDFObjGen> formsDone;
    std::vector<std::pair<QPDFObjectHandle, std::string>> formEdits;
};

// Looks names up in the resources of one page or form. Nested forms get their own hooks one level
// deeper, all writing to the same PageWork.
class PageHooks : public ContentHooks {
public:
    PageHooks(PageWork &work, QPDFObjectHandle resources, int depth)
        : m_work(work), m_resources(resources), m_depth(depth)
    {
    }

    bool IsCutSpace(const std::string &name) override
    {
        QPDFObjectHandle spaces = Sub("/ColorSpace");
        if (!spaces.isDictionary())
            return false;
        m_work.spaceDicts.push_back(spaces);
        return IsCutSpaceDefinition(spaces.getKey("/" + name));
    }

    void CutSpaceKept() override { m_work.cutSpaceKept = true; }

    bool DrawXObject(const std::string &name, const GState &state) override
    {
        QPDFObjectHandle xobjects = Sub("/XObject");
        QPDFObjectHandle form = xobjects.isDictionary() ? xobjects.getKey("/" + name)
                                                        : QPDFObjectHandle::newNull();
        // Images and unknown names contain no paths to follow, so they count as success.
        if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
            return true;
        if (m_depth > 16)
            return true; // a form that draws itself
        QPDFObjectHandle dict = form.getDict();
        std::string data;
        try {
            std::shared_ptr<Buffer> buffer = form.getStreamData(qpdf_dl_generalized);
            data.assign(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getSize());
        } catch (const std::exception &) {
            m_work.badOffset = 0;
            return false;
        }
        // The form starts with the caller's colours, line style and matrix, so it can stroke in a
        // cut colour set outside it. It works on a copy; its changes do not leak back.
        GState inner = state;
        QPDFObjectHandle matrix = dict.getKey("/Matrix");
        if (matrix.isMatrix()) {
            const QPDFObjectHandle::Matrix m = matrix.getArrayAsMatrix();
            // The form's own matrix acts first, then the matrix of the place where it is drawn.
            inner.ctm = QTransform(m.a, m.b, m.c, m.d, m.e, m.f) * state.ctm;
        }
        QPDFObjectHandle resources = dict.getKey("/Resources");
        // A form without resources of its own uses those of the content that draws it.
        PageHooks hooks(m_work, resources.isDictionary() ? resources : m_resources, m_depth + 1);
        ContentScanner scanner(hooks, m_work.removal, &m_work.paths);
        const bool rewrite = m_work.removal && !m_work.formsDone.count(form.getObjGen());
        std::string out;
        bool changed = false;
        if (!scanner.Run(data, inner, rewrite ? &out : nullptr, &changed)) {
            // If an inner form failed, its offset is already recorded and must not be overwritten
            // with this scanner's -1.
            if (!scanner.formFailed)
                m_work.badOffset = scanner.badOffset;
            return false;
        }
        m_work.length += scanner.length;
        if (rewrite) {
            m_work.formsDone.insert(form.getObjGen());
            if (changed)
                m_work.formEdits.emplace_back(form, std::move(out));
        }
        return true;
    }

private:
    QPDFObjectHandle Sub(const char *key)
    {
        return m_resources.isDictionary() ? m_resources.getKey(key) : QPDFObjectHandle::newNull();
    }

    PageWork &m_work;
    QPDFObjectHandle m_resources;
    int m_depth;
};

// Scans the page (and removes the cut paths when work.removal is set);
// nothing is changed before the whole page has been read.
bool ScanPage(PdfDocument &doc, int page, PageWork &work, QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc.Native()).getAllPages();
        if (page < 1 || page > int(pages.size()))
            return fail(PdfMessage(PdfText::NoSuchPage, doc.Name(), page));
        QPDFPageObjectHelper p = pages[size_t(page - 1)];
        std::string content;
        // The streams are scanned as one content, because a path or a colour may start in one and
        // end in the next. Reported offsets count through the joined bytes.
        for (QPDFObjectHandle &stream : p.getPageContents()) {
            std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
            content.append(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
            content += '\n'; // streams join at token boundaries
        }
        // This lookup also finds resources that the page inherits from the page tree.
        PageHooks hooks(work, p.getAttribute("/Resources", false), 0);
        ContentScanner scanner(hooks, work.removal, &work.paths);
        std::string out;
        bool changed = false;
        if (!scanner.Run(content, GState(), work.removal ? &out : nullptr, &changed)) {
            const long long at = scanner.formFailed ? work.badOffset : scanner.badOffset;
            return fail(MalformedMessage(doc.Name(), page, std::max(0LL, at)));
        }
        work.length += scanner.length;
        if (!work.removal)
            return true;
        // The new data is not compressed. The two nulls remove the old filter entries, which would
        // otherwise make readers decode plain text.
        for (auto &[form, data] : work.formEdits)
            form.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        // The page gets a new stream instead of changed old ones, so another page that uses the
        // old streams keeps its content.
        if (changed)
            p.getObjectHandle().replaceKey("/Contents", doc.Native().newStream(out));
        // Definitions go only if no fill or inline image was seen selecting a cut space. getKeys
        // returns a copy, so removing entries inside the loop does not disturb it.
        if (!work.cutSpaceKept)
            for (QPDFObjectHandle &spaces : work.spaceDicts)
                for (const std::string &key : spaces.getKeys())
                    if (IsCutSpaceDefinition(spaces.getKey(key)))
                        spaces.removeKey(key);
        return true;
    } catch (const std::exception &) {
        return fail(PdfMessage(PdfText::PageFailed, doc.Name(), page));
    }
}

} // namespace

// Runs the scanner on content alone, without a document. The result is assigned only on success,
// and its length stays in points, unlike that of CollectCutPaths.
bool SplitCutContent(const QByteArray &content, const QSet<QByteArray> &cutSpaces,
                     const CutRemovalOptions &options, CutContentResult *result, QString *error)
{
    NameHooks hooks(cutSpaces);
    CutContentResult r;
    ContentScanner scanner(hooks, &options, &r.paths);
    std::string out;
    if (!scanner.Run(content.toStdString(), GState(), &out, nullptr)) {
        if (error)
            *error = MalformedMessage(QString(), 1, scanner.badOffset);
        return false;
    }
    r.printContent = QByteArray::fromStdString(out);
    r.length = scanner.length;
    *result = std::move(r);
    return true;
}

bool CollectCutPaths(PdfDocument &doc, int page, CutPageScan *scan, QString *error)
{
    PageWork work;
    if (!ScanPage(doc, page, work, error))
        return false;
    scan->paths = std::move(work.paths);
    // Only the length is converted; the path geometry and line widths remain in points.
    scan->length = work.length * kModelUnitsPerPoint;
    return true;
}

// Changes the document in memory and leaves saving to the caller. The paths found on the way are
// discarded.
bool RemoveCutPaths(PdfDocument &doc, int page, const CutRemovalOptions &options, QString *error)
{
    PageWork work;
    work.removal = &options;
    return ScanPage(doc, page, work, error);
}

namespace {

QPDFObjectHandle NewCutSeparation(QPDF &pdf)
{
    QPDFObjectHandle lab = QPDFObjectHandle::parse(
        "[ /Lab << /Range [ -128 127 -128 127 ] /WhitePoint [ 0.9637 1 0.8241 ] >> ]");
    // With N 1 the tint blends linearly from C0 to C1, so a tint of 0.5 gives Lab 77.059 37 -4.
    QPDFObjectHandle function = QPDFObjectHandle::parse(
        "<< /C0 [ 100 0 0 ] /C1 [ 54.118 74 -8 ] /Domain [ 0 1 ] /FunctionType 2 /N 1 >>");
    QPDFObjectHandle cs = QPDFObjectHandle::newArray();
    cs.appendItem(QPDFObjectHandle::newName("/Separation"));
    cs.appendItem(QPDFObjectHandle::newName("/CutContour"));
    cs.appendItem(pdf.makeIndirectObject(lab));
    cs.appendItem(pdf.makeIndirectObject(function));
    return cs;
}

// Compares the whole name exactly, so other Pantone separations and other spellings stay as they
// are.
bool IsPantoneCut(QPDFObjectHandle def)
{
    return def.isArray() && def.getArrayNItems() >= 2
           && def.getArrayItem(0).isNameAndEquals("/Separation")
           && def.getArrayItem(1).isNameAndEquals("/PANTONE 801 C");
}

// Replaces direct PANTONE 801 C separations inside a direct container.
void RenameInside(QPDF &pdf, QPDFObjectHandle container, int depth)
{
    if (depth > 32)
        return;
    if (container.isDictionary()) {
        for (const std::string &key : container.getKeys()) {
            QPDFObjectHandle v = container.getKey(key);
            // Indirect values are objects of their own, which RenamePantoneSeparations reaches by
            // itself. Skipping them also keeps reference cycles from being followed.
            if (v.isIndirect())
                continue;
            if (IsPantoneCut(v))
                container.replaceKey(key, NewCutSeparation(pdf));
            else if (v.isDictionary() || v.isArray())
                RenameInside(pdf, v, depth + 1);
        }
    } else if (container.isArray()) {
        for (int i = 0; i < container.getArrayNItems(); ++i) {
            QPDFObjectHandle v = container.getArrayItem(i);
            if (v.isIndirect())
                continue;
            if (IsPantoneCut(v))
                container.setArrayItem(i, NewCutSeparation(pdf));
            else if (v.isDictionary() || v.isArray())
                RenameInside(pdf, v, depth + 1);
        }
    }
}

} // namespace

bool RenamePantoneSeparations(PdfDocument &doc, QString *error)
{
    try {
        QPDF &pdf = doc.Native();
        // The list is taken before the loop, so objects that NewCutSeparation adds are not
        // visited.
        for (QPDFObjectHandle &obj : pdf.getAllObjects()) {
            // Replacing the object under its own number keeps existing references to it valid. For
            // streams only the dictionary is searched; content selects spaces by resource name, so
            // it needs no change.
            if (IsPantoneCut(obj))
                pdf.replaceObject(obj.getObjGen(), NewCutSeparation(pdf));
            else if (obj.isStream())
                RenameInside(pdf, obj.getDict(), 0);
            else
                RenameInside(pdf, obj, 0);
        }
        // Finding nothing to rename is a success too.
        return true;
    } catch (const std::exception &) {
        if (error)
            *error = PdfMessage(PdfText::PageFailed, doc.Name(), 0);
        return false;
    }
}

bool MeasureCutPaths(PdfDocument &doc, double *length, bool *found, QString *error)
{
    CutPageScan scan;
    if (!CollectCutPaths(doc, 1, &scan, error))
        return false;
    *length = scan.length;
    *found = scan.Found();
    return true;
}

bool WriteCutPage(PdfDocument &doc, const QString &file, bool *found, QString *error)
{
    CutPageScan scan;
    if (!CollectCutPaths(doc, 1, &scan, error))
        return false;
    PdfRect box;
    // The cut page takes the size of the crop box, read from the source document.
    if (!doc.PageBox(1, PdfBox::Crop, &box)) {
        if (error)
            *error = doc.LastError();
        return false;
    }
    std::unique_ptr<PdfDocument> cut = PdfDocument::New(file);
    // The media box repeats the source box with its origin, so the collected paths fit without
    // shifting. A box from (10, 20) to (110, 220) gives a page of 100 by 200 points. The chain
    // stops at the first failure, and the colour is added before any path is stroked.
    bool ok = cut && cut->AddPage(std::max(1.0, box.Width()), std::max(1.0, box.Height()))
              && cut->SetPageBox(1, PdfBox::Media, box) && cut->RotatePage(1, doc.PageRotation(1))
              && cut->AddSeparationColor(kCutColorant, kCutCyan, kCutMagenta, kCutYellow, kCutBlack);
    for (const CutPath &p : scan.paths) {
        if (!ok)
            break;
        PdfSeparationStroke stroke;
        stroke.colorant = kCutColorant;
        stroke.tint = 1.0;
        // Already scaled to the page by Paint, so it must not be scaled again.
        stroke.lineWidth = p.lineWidth;
        stroke.lineCap = p.lineCap;
        stroke.lineJoin = p.lineJoin;
        stroke.overprint = true;
        stroke.layer = kCutColorant;
        ok = cut->StrokeSeparationPath(1, stroke, p.path);
    }
    if (ok) {
        cut->CompressContent();
        ok = cut->Save(file, false); // a prepared page, rebuilt after a crash
    }
    if (!ok) {
        // Without a document there is no last error to ask for, hence the general message.
        if (error)
            *error = cut ? cut->LastError() : PdfMessage(PdfText::CannotWrite, file);
        return false;
    }
    // The marker is touched only after the page has been saved, so a failed save leaves the
    // previous marker as it was.
    const QString marker = CutMarkerFile(file);
    if (scan.Found()) {
        QFile out(marker);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write("1", 1) != 1) {
            if (error)
                *error = PdfMessage(PdfText::CannotWrite, marker);
            return false;
        }
    } else {
        // A marker from an earlier run would report cuts that are gone. The result is ignored
        // because the marker may simply not exist.
        QFile::remove(marker);
    }
    *found = scan.Found();
    return true;
}

} // namespace lx
