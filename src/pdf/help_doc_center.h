#pragma once
// The help documents: PDF files in "DOCS" of the program folder and of the
// user's data folder, grouped by category subfolders, previewed page by page
// at 150 dpi times the zoom. The program folder may be read-only, so updated
// documents go into the user's "DOCS", which wins where both hold a name.
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace lx {

class PdfRenderer;

class THelpDocuments {
public:
    // docsFolders: the "DOCS" folders to look in, the first winning for a
    // name both hold.
    explicit THelpDocuments(QStringList docsFolders);
    ~THelpDocuments();

    static QStringList DefaultDocsFolders();

    // Index 0 is "Allgemein" (the DOCS folders themselves); then the
    // subfolders of all DOCS folders, each name once, in name order.
    QStringList Categories() const;
    void SetCategory(int index);
    int Category() const { return m_category; }

    // The PDF files of the current category without ".pdf" (the rest of the
    // name stays, dots and all), in name order.
    QStringList Documents() const { return m_documents; }
    QString DocumentPath(int index) const;
    // The folders the current category's documents are read from, in the
    // order they are looked in.
    QStringList DocumentFolders() const;

    // Loads a document and goes to page 1; false with the reader's message.
    bool Show(int index, QString *error = nullptr);
    bool Loaded() const { return m_renderer != nullptr; }
    QString CurrentPath() const { return m_path; }
    int PageCount() const { return m_pageCount; }
    int CurrentPage() const { return m_page; }

    void PreviousPage();
    void NextPage();
    // A page outside 1..count is ignored; false then.
    bool GoToPage(int page);

    // 0.8 on every opening, 0.4 to 1.0 in steps of 0.1.
    double Zoom() const { return m_zoomTenths / 10.0; }
    void ZoomIn();
    void ZoomOut();

    // The current page at its own size, 150 dpi times the zoom.
    QImage RenderPage();

    // Copies folder into the first DOCS folder: a folder named "DOCS" gives
    // its contents, any other comes in as a category. askReplace is asked
    // once, with the number of files that would be replaced; false leaves
    // everything as it was. False with a message when a file cannot be
    // written (the files copied before it stay); a name of no regular file
    // (a pipe, a device) or a file of more than 512 MB stops the copy
    // before anything is written.
    bool CopyIntoDocs(const QString &folder, const std::function<bool(int replaced)> &askReplace,
                      QString *error = nullptr);

private:
    void LoadDocList();
    QStringList CategoryFolders() const;

    QStringList m_docs;
    int m_category = 0;
    QStringList m_documents;
    std::unique_ptr<PdfRenderer> m_renderer;
    QString m_path;
    int m_pageCount = 0;
    int m_page = 0;
    int m_zoomTenths = 8;
};

} // namespace lx
