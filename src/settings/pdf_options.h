#pragma once
// The PDF output record of the options; copied whole by the PDF dialogs and
// by the PDF option sets.
#include <QString>
#include <array>
#include <cstdint>

namespace lx {

struct TPDFOptions {
    std::uint8_t TABSORTMODE = 0;
    std::uint8_t OLFONTSIZE = 0;
    std::uint8_t DISPALYQUALITY = 0;
    std::uint8_t OUTPUTFORMAT = 0;
    std::uint8_t DRAWOPTIMIZINGLEVEL = 0;
    std::uint8_t CUTOPTIMIZINGLEVEL = 0;
    bool USEPDFGRIDADJUST = false;
    bool CREATESUBFOLDER = false;
    bool USECUTCONTOUR = false;
    bool OPENREADERAFTERPRINT = false;
    bool OPENREADERAFTERCHECK = false;
    bool EMBEDFONTTOPDF = false;
    bool EMBEDCOMPLETEFONT = false;
    std::int32_t OPENREADERAFTERPRINTOPTIONS = 0;
    std::int32_t OPENREADERAFTERCHECKOPTIONS = 0;
    std::int32_t CREATEMERGEPDFOPTIONS = 0;
    QString OutputDir; // PDFOUTPUT OUTPUTDIR
    QString OUTPUTFILENAME;
    QString UnusedText; // carried in the record, set by nothing
    std::array<std::int32_t, 7> OLCOLWIDTH{}; // OLCOLWIDTH0..6
    std::int32_t POSNODISTANCE = 0;
    std::int32_t POSNOFONTSIZE = 0;
    std::uint8_t POSNOFRAMEMODE = 0;
    std::int32_t POSNOFRAMEWIDTH = 0;
    std::int32_t POSNOFRAMEHEIGHT = 0;
    std::int32_t POSNOFRAMELINEWIDTH = 0;
    std::int32_t POSNOFRAMEDISTANCE = 0;

    bool operator==(const TPDFOptions &) const = default;
};

} // namespace lx
