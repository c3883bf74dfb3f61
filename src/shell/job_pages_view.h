#pragma once
// The pages of the job on the main window: "<" and ">" of the sheet
// toolbar and F4, F5, F6 step through the pages (whole sheets in the sheet
// preview); the sign edit shows the page. Also the lock commands of the
// PDF placeholders, the part-list settings and the page count of dropped
// PDF files.
#include "pdf/job_pages.h"

namespace lx {

class TForm1;

// The main window's page state.
TJobPages &JobPages();

void InstallJobPages(TForm1 &form);

// The handlers, also for tests.
void SwapToPreviousPage(TForm1 &form);
void SwapToNextPage(TForm1 &form);
void AddNewPageToJob(TForm1 &form);
void DeleteCurrentPage(TForm1 &form);
// A click on a page thumbnail: page (1-based) becomes the current page,
// unless a sign set is loaded or a page appended meanwhile.
void GoToPage(TForm1 &form, int page);
void LockPdfObjectClick(TForm1 &form);
void UnlockPlaceholdersClick(TForm1 &form);
// "PDF - Optionen": the part-list settings, then the part list refilled.
void PdfOptionsClick(TForm1 &form);

} // namespace lx
