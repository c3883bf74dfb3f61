#pragma once
// Where the lines of a filled TrueType text go: the text block is measured
// (each character alone, plus the letter-spacing extra between them), fitted
// into the header's frame by its fit flags and aligned by its alignment
// flags. No drawing: the painter draws what this lays out.
//
// Header fields used: XL, YL, Width and Height (the frame), Size (the
// capital's height), LineSpacing, Lines, TextOption (the frame follows the
// text), TextFlags 2 stretch width, 3 keep width ratio, 4 stretch height,
// 5 shrink height, 6 shrink both keeping the aspect, 8 centre, 9 left,
// 10 right, 12 middle, 13 top, 14 bottom, 17 (cleared).
#include <QString>

#include <functional>

namespace lx {

class TBMObject;

struct TTrueTypeLineBox {
    double Left = 0;
    double Top = 0;
    double CentreX = 0;
    double CentreY = 0;
    double Width = 0;
};

class TTrueTypeTextLayout {
public:
    // measure: width of a string in model units; widthRatio: the factor of
    // flag 3 (the job's when the job sets one for all texts).
    TTrueTypeTextLayout(TBMObject &header, std::function<double(const QString &)> measure, double extraSpacing,
                        double widthRatio);

    double ExtraSpacing() const { return m_extra; }
    // The characters measured alone, with the extra between them.
    double LineWidth(const QString &line) const;
    // The widest non-empty line; 0 when all are empty.
    double MaxLineWidth() const;
    double TextBlockHeight() const;
    // Leading spaces add, trailing spaces take away one extra each.
    static double SpaceCorrection(const QString &line, double extraSpacing);

    // Decides the frame and the fit factors for the whole block (once per
    // text); writes TextOption and may clear flags 2 to 5 and 17.
    void FitTextBlock();
    // The same decisions for line i (from 1), then its box.
    TTrueTypeLineBox LayoutLine(int i);

    double Hf = 1.0;
    double Vf = 1.0;
    double VOffset = 0;
    double FrameWidth = 0;  // as the fit used it
    double FrameHeight = 0;

private:
    void Fit(double blockWidth, bool lineLayout);

    TBMObject &m_h;
    std::function<double(const QString &)> m_measure;
    double m_extra;
    double m_widthRatio;
};

} // namespace lx
