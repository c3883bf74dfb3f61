#pragma once
// The production-article windows joined to the main window: "FAEditArticle"
// takes the job's layout into the current article, opens the article
// editor and, when it is saved, writes the layout and holes back. The
// orders, resource editor, article-number list and order folders open their
// windows.
namespace lx {

class TForm1;

void InstallFAWindows(TForm1 &form);

} // namespace lx
