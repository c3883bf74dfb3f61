#pragma once
// "Auftrag erstellen": saves the current sheet layout as a template (".lqt")
// with the job beside it (".qxf" of the same name), and writes the order
// sheet (".pdf" of the same name) from "Print_Layout.ini" with the job's
// preview in its boxes.
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

#include "i18n/language_text_store.h"
#include "pdf/order_sheet.h"
#include "platform/base_dialog.h"

class QCheckBox;

namespace lx {

class TPrintOrderDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TPrintOrderDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    void Translate();
    // Runs the actions of the checked boxes; true when the dialog may close.
    bool OKButtonClick();

    // The template save dialog: folder, proposed name and filter in, the
    // chosen path out; no value when cancelled. Empty: cancelled.
    std::function<std::optional<QString>(const QString &folder, const QString &proposed, const QString &filter)>
        ChooseTemplateFile;
    // The job's preview picture; empty: the job file's preview.
    std::function<QImage()> PreviewPicture;
    // Plays a ".wmf" page background; empty: the page stays blank and a
    // warning says so.
    OrderSheetMetafilePlayer PlayMetafile;

    QCheckBox *PrintOrderCheck, *PrintPreviewCheck, *SaveFilesCheck;

    // Where the last run wrote the order sheet (empty: none).
    QString OrderSheetFile() const { return m_orderSheet; }

protected:
    bool StoreToOptions() override { return OKButtonClick(); }

private:
    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    QString m_orderSheet;
};

} // namespace lx
