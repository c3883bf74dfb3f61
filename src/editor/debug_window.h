#pragma once
// "Debug-Informationen zur Laufzeit": the objects of the current job with
// their geometry, refilled on every show, resize and repaint of the drawing
// surface, and the protocol the import filters write (debug_protocol.h).
#include <QWidget>

class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace lx {

class TDebugFenster : public QWidget {
    Q_OBJECT

public:
    explicit TDebugFenster(QWidget *parent = nullptr);
    ~TDebugFenster() override;

    QTabWidget *PageControl1;
    QTableWidget *DebugTab;
    QPlainTextEdit *Memo1;

    // The table from CurrentJob and the selection.
    void FormShow();

signals:
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

} // namespace lx
