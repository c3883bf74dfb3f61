/*
 * Reads the first page of a PDF and turns its path drawing into a flat list of move, line and
 * spline elements with the page's transforms already applied. ReadPdfPathElements joins the page's
 * content streams and hands them to one PathWalker, whose Walk splits them into tokens and passes
 * operators with their operands to Operator. A form drawn by the page goes through DrawForm back
 * into Walk, so nested content shares the same output, transform and counters. Going over a limit
 * throws LimitReached, which the entry point reports apart from other errors; either failure
 * leaves the list empty.
 */
#include "pdf/pdf_path_elements.h"

#include <QByteArray>
#include <QTransform>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace lx {

namespace {

// The page itself is walked at depth 0 and forms at 1 to 8; a "Do" met at depth 8 is ignored. This
// ends the recursion when a form draws itself.
constexpr int kMaxFormDepth = 8;

// A type of its own lets the caller tell an oversized page from a broken one. It derives from
// std::runtime_error, so its handler must stand before the one for std::exception.
struct LimitReached : std::runtime_error {
    LimitReached() : std::runtime_error("page too large") {}
};

class PathWalker {
public:
    PathWalker(std::vector<TPdfPathElement> &out, const TPdfPathLimits &limits) : m_out(out), m_limits(limits) {}

    // Runs one content string to its end. Operands are local to the call, so a nested form cannot
    // disturb those of its caller, while the operator count is a member and adds up over the page
    // and its forms.
    void Walk(const std::string &content, QPDFObjectHandle resources, int depth)
    {
        auto input = std::make_shared<BufferInputSource>("content", content);
        QPDFTokenizer tokenizer;
        tokenizer.allowEOF();
        std::vector<double> numbers;
        std::string name;
        for (;;) {
            // The last argument lets bad tokens come back as tt_bad instead of qpdf throwing, so
            // the check below decides what happens.
            QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
            const auto type = token.getType();
            if (type == QPDFTokenizer::tt_eof)
                break;
            if (type == QPDFTokenizer::tt_bad)
                throw std::runtime_error("bad token in content");
            if (type == QPDFTokenizer::tt_integer || type == QPDFTokenizer::tt_real) {
                bool ok = false;
                // QByteArray converts with the C locale, so a decimal point is read the same under
                // any system locale.
                const double v = QByteArray::fromStdString(token.getValue()).toDouble(&ok);
                if (!ok || !std::isfinite(v))
                    throw std::runtime_error("bad number in content");
                numbers.push_back(v);
                continue;
            }
            if (type == QPDFTokenizer::tt_name) {
                name = token.getValue();
                continue;
            }
            // Strings, brackets and other delimiters are dropped, but numbers inside an array
            // still land in the operand list until the next operator clears it.
            if (type != QPDFTokenizer::tt_word)
                continue;
            const std::string &op = token.getValue();
            // Forms drawing forms multiply the work without adding elements.
            if (++m_operators > m_limits.MaxOperators)
                throw LimitReached();
            Operator(op, numbers, name, resources, depth);
            // Raw image bytes follow "ID" after one whitespace byte. They must be consumed as a
            // single inline image token, or they would be read as operators and numbers.
            if (op == "ID") {
                char skip = 0;
                input->read(&skip, 1);
                tokenizer.expectInlineImage(input);
                if (tokenizer.readToken(input, "content", true).getType() != QPDFTokenizer::tt_inline_image)
                    throw std::runtime_error("bad inline image");
            }
            numbers.clear();
            name.clear();
        }
    }

private:
    // Maps the points through the transform in force now, so a later "cm" does not move elements
    // already stored. Move and Line carry their point in p3 only; p1 and p2 have no meaning for
    // them.
    void Add(TPdfPathElement::Type kind, QPointF p1, QPointF p2, QPointF p3)
    {
        p1 = m_ctm.map(p1);
        p2 = m_ctm.map(p2);
        p3 = m_ctm.map(p3);
        if (m_out.size() >= m_limits.MaxElements || (kind == TPdfPathElement::Move && ++m_subpaths > m_limits.MaxSubpaths))
            throw LimitReached();
        m_out.push_back({kind, p1.x(), p1.y(), p2.x(), p2.y(), p3.x(), p3.y()});
    }

    void Operator(const std::string &op, const std::vector<double> &v, const std::string &name,
                  QPDFObjectHandle &resources, int depth)
    {
        auto need = [&](std::size_t n) { return v.size() >= n; };
        // Operands are the last ones before the operator.
        auto at = [&](std::size_t n, std::size_t i) { return v[v.size() - n + i]; };
        if (op == "q") {
            m_stack.push_back(m_ctm);
        } else if (op == "Q") {
            if (!m_stack.empty()) {
                m_ctm = m_stack.back();
                m_stack.pop_back();
            }
        } else if (op == "cm" && need(6)) {
            // Qt multiplies row vectors, so the new matrix must be on the left to act first. With
            // a shift by (10, 0) in force, "2 0 0 2 0 0 cm" takes (1, 1) to (2, 2) and then to
            // (12, 2).
            m_ctm = QTransform(at(6, 0), at(6, 1), at(6, 2), at(6, 3), at(6, 4), at(6, 5)) * m_ctm;
        } else if (op == "m" && need(2)) {
            // Both points stay in untransformed coordinates because Add maps them when they are
            // used again by "v", "h" or "s".
            m_current = m_start = QPointF(at(2, 0), at(2, 1));
            Add(TPdfPathElement::Move, {}, {}, m_current);
        } else if (op == "l" && need(2)) {
            m_current = QPointF(at(2, 0), at(2, 1));
            Add(TPdfPathElement::Line, {}, {}, m_current);
        } else if (op == "c" && need(6)) {
            const QPointF p3(at(6, 4), at(6, 5));
            Add(TPdfPathElement::Spline, {at(6, 0), at(6, 1)}, {at(6, 2), at(6, 3)}, p3);
            m_current = p3;
        } else if (op == "v" && need(4)) {
            const QPointF p3(at(4, 2), at(4, 3));
            // "v" gives no first control point; the current point takes its place. In "y" below,
            // the end point doubles as the second control point.
            Add(TPdfPathElement::Spline, m_current, {at(4, 0), at(4, 1)}, p3);
            m_current = p3;
        } else if (op == "y" && need(4)) {
            const QPointF p3(at(4, 2), at(4, 3));
            Add(TPdfPathElement::Spline, {at(4, 0), at(4, 1)}, p3, p3);
            m_current = p3;
        } else if (op == "re" && need(4)) {
            // "10 20 30 40 re" yields a move to (10, 20) and lines to (40, 20), (40, 60), (10, 60)
            // and (10, 20). The explicit last line means a fill adds no second closing line.
            const double x = at(4, 0), y = at(4, 1), w = at(4, 2), h = at(4, 3);
            Add(TPdfPathElement::Move, {}, {}, {x, y});
            Add(TPdfPathElement::Line, {}, {}, {x + w, y});
            Add(TPdfPathElement::Line, {}, {}, {x + w, y + h});
            Add(TPdfPathElement::Line, {}, {}, {x, y + h});
            Add(TPdfPathElement::Line, {}, {}, {x, y});
            m_current = m_start = QPointF(x, y);
        } else if (op == "h" || op == "s") {
            Add(TPdfPathElement::Line, {}, {}, m_start);
            m_current = m_start;
            if (op == "s")
                m_pathBegin = m_out.size();
        } else if (op == "f" || op == "F" || op == "f*" || op == "B" || op == "B*" || op == "b" || op == "b*") {
            // A fill closes every subpath itself; writers leave out the "h".
            CloseSubpaths();
            m_pathBegin = m_out.size();
        } else if (op == "S" || op == "n") {
            m_pathBegin = m_out.size();
        } else if (op == "Do" && !name.empty() && depth < kMaxFormDepth) {
            DrawForm(name, resources, depth);
        }
    }

    // Adds the line back to its start to every subpath of the path being
    // painted that draws something and ends elsewhere.
    // The path is copied once, so many subpaths cost no more than their elements.
    void CloseSubpaths()
    {
        // Example: a move to (0, 0) with lines to (5, 0) and (5, 5) gains a line to (0, 0), while
        // a lone move gains nothing. Coordinates here are already transformed, so the closing line
        // must not go through Add.
        std::vector<TPdfPathElement> path(m_out.begin() + std::ptrdiff_t(m_pathBegin), m_out.end());
        m_out.resize(m_pathBegin);
        for (std::size_t i = 0; i < path.size();) {
            std::size_t end = i + 1;
            while (end < path.size() && path[end].Kind != TPdfPathElement::Move)
                ++end;
            for (std::size_t k = i; k < end; ++k)
                Keep(path[k]);
            const TPdfPathElement &start = path[i];
            const TPdfPathElement &last = path[end - 1];
            if (start.Kind == TPdfPathElement::Move && end - 1 > i && (last.X3 != start.X3 || last.Y3 != start.Y3))
                Keep({TPdfPathElement::Line, 0, 0, 0, 0, start.X3, start.Y3});
            i = end;
        }
    }

    // Checks only the element limit, as the moves being put back were already counted as subpaths
    // by Add.
    void Keep(const TPdfPathElement &e)
    {
        if (m_out.size() >= m_limits.MaxElements)
            throw LimitReached();
        m_out.push_back(e);
    }

    void DrawForm(const std::string &name, QPDFObjectHandle &resources, int depth)
    {
        if (!resources.isDictionary())
            return;
        QPDFObjectHandle xobjects = resources.getKey("/XObject");
        if (!xobjects.isDictionary())
            return;
        QPDFObjectHandle form = xobjects.getKey(name);
        if (!form.isStream())
            return;
        QPDFObjectHandle dict = form.getDict();
        if (!dict.getKey("/Subtype").isNameAndEquals("/Form"))
            return;
        m_stack.push_back(m_ctm);
        QPDFObjectHandle matrix = dict.getKey("/Matrix");
        if (matrix.isArray() && matrix.getArrayNItems() == 6) {
            double m[6];
            for (int i = 0; i < 6; ++i) {
                QPDFObjectHandle item = matrix.getArrayItem(i);
                // An entry that is not a number falls back to its identity value: 1 at positions 0
                // and 3, otherwise 0.
                m[i] = item.isNumber() ? item.getNumericValue() : (i == 0 || i == 3 ? 1 : 0);
            }
            m_ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * m_ctm;
        }
        std::shared_ptr<Buffer> data = form.getStreamData(qpdf_dl_generalized);
        // A form without its own resource dictionary looks names up in that of the content drawing
        // it.
        QPDFObjectHandle own = dict.getKey("/Resources");
        Walk(std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize()),
             own.isDictionary() ? own : resources, depth + 1);
        m_ctm = m_stack.back();
        m_stack.pop_back();
    }

    std::vector<TPdfPathElement> &m_out;
    const TPdfPathLimits &m_limits;
    std::size_t m_operators = 0, m_subpaths = 0;
    QTransform m_ctm;
    std::vector<QTransform> m_stack;
    QPointF m_current, m_start;
    std::size_t m_pathBegin = 0; // first element of the path being built
};

} // namespace

// Returns true with an empty list for a document without pages. Both error and tooLarge may be
// null, and error is written only on failure.
bool ReadPdfPathElements(const QString &path, std::vector<TPdfPathElement> &elements, QString *error,
                         const TPdfPathLimits &limits, bool *tooLarge)
{
    elements.clear();
    if (tooLarge)
        *tooLarge = false;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.toLocal8Bit().constData());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pages.empty())
            return true;
        QPDFPageObjectHelper page = pages.front();
        std::string content;
        for (QPDFObjectHandle &stream : page.getPageContents()) {
            std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
            content.append(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
            content += '\n'; // streams join at token boundaries
        }
        PathWalker walker(elements, limits);
        // getAttribute also finds resources inherited from a parent node of the page tree.
        walker.Walk(content, page.getAttribute("/Resources", false), 0);
        return true;
    } catch (const LimitReached &e) {
        elements.clear();
        // clear() alone keeps the capacity, which may be large once a limit has been reached.
        elements.shrink_to_fit();
        if (tooLarge)
            *tooLarge = true;
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    } catch (const std::exception &e) {
        elements.clear();
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}

} // namespace lx
