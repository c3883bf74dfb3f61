#pragma once
// A text-list grid shown in a table view: data cells from (1, 1), the
// headers from row 0 and column 0. The grid is not copied, so large
// imports show without an item per cell; editable models write typed text
// back into the grid.
#include <QAbstractTableModel>

#include "texts/text_list_grid.h"

namespace lx {

class TGridTableModel : public QAbstractTableModel {
public:
    explicit TGridTableModel(QObject *parent = nullptr, bool editable = false)
        : QAbstractTableModel(parent), m_editable(editable)
    {
    }
    // After the grid changed or was replaced.
    void Reset(TTextListGrid *grid)
    {
        beginResetModel();
        m_grid = grid;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_grid ? 0 : m_grid->RowCount() - 1;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_grid ? 0 : m_grid->ColCount() - 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_grid || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return m_grid->Cell(index.column() + 1, index.row() + 1);
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!m_grid || !m_editable || role != Qt::EditRole)
            return false;
        m_grid->SetCell(index.column() + 1, index.row() + 1, value.toString());
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return QAbstractTableModel::flags(index) | (m_editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (!m_grid || role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? m_grid->Cell(section + 1, 0) : m_grid->Cell(0, section + 1);
    }

private:
    TTextListGrid *m_grid = nullptr;
    bool m_editable;
};

} // namespace lx
