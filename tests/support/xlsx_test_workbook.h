#pragma once
// Writes a small .xlsx with libxlsxwriter for the workbook readers: the
// first sheet holds the rows as given (text cells; a cell that parses as a
// whole number is written as a number).
#include <QString>
#include <QStringList>

#include <xlsxwriter.h>

#include <vector>

namespace lx::test {

inline bool WriteTestWorkbook(const QString &path, const std::vector<QStringList> &rows,
                              const std::vector<QStringList> &secondSheet = {})
{
    const QByteArray name = path.toLocal8Bit();
    lxw_workbook *book = workbook_new(name.constData());
    if (!book)
        return false;
    auto fill = [](lxw_worksheet *sheet, const std::vector<QStringList> &data) {
        for (size_t r = 0; r < data.size(); ++r)
            for (int c = 0; c < data[r].size(); ++c) {
                bool number = false;
                const int v = data[r][c].toInt(&number);
                if (number)
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v, nullptr);
                else if (!data[r][c].isEmpty())
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), data[r][c].toUtf8().constData(),
                                           nullptr);
            }
    };
    fill(workbook_add_worksheet(book, "Daten"), rows);
    if (!secondSheet.empty())
        fill(workbook_add_worksheet(book, "Andere"), secondSheet);
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace lx::test
