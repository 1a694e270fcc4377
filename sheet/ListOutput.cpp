/*
 * Implements the Qt dialogs the sheet asks for (open, save, browse, print setup, hex row editing)
 * and the list output behind each page's Save and Print buttons. Printing follows one path:
 * PrintWithDialog sets up a QPrinter, then PrintToPrinter opens a painter and wraps it in a
 * QtPagePrinter. The engine's PrintJobScope draws through that page while each part runs, and
 * afterwards the painter, the printer state and, for PDF, the file's tail are checked before
 * anything is committed. PrintFile sends a job aimed at a regular file into a replacement, so a
 * failed job leaves the old file, and SaveListToFile does the same through ReplaceFile.
 */
#include "sheet/ListOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <cerrno>
#include <memory>

#include "engine/Session.h"
#include "engine/EngineContext.h"
#include "engine/Format.h"
#include "engine/OutputSink.h"
#include "platform/storage/ReplaceFile.h"
#include "sheet/HexEdit.h"
#include "sheet/SheetProfile.h"
#include "sheet/Text.h"

namespace inspector {

// Base version: the editor has no parent widget. The edited text comes back only when the dialog
// is accepted, and every other close gives none.
std::optional<std::string> SheetDialogs::EditRow(const std::string& rowText, const QFont& font) {
    CHexEditDialog d(rowText);
    d.SetFieldFont(font);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.RowText();
}

// Same as the base version, but the dialog is parented to owner_.
std::optional<std::string> QtSheetDialogs::EditRow(const std::string& rowText, const QFont& font) {
    CHexEditDialog d(rowText, owner_);
    d.SetFieldFont(font);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.RowText();
}


namespace {

// Used when a caller passes no filters of its own. A filter index is a 1-based position in this
// array, so reordering it changes what stored indexes mean.
const char* const kOpenFilters[] = {
    "Quillwright Files (*.qwd *.qwt *.qcm *.qwg)",
    engine::Text(engine::Msg::DocumentFilesFilter),
    engine::SharedText(engine::Msg::GraphicFilesFilter),
    engine::Text(engine::Msg::AllFilesFilter),
};


}  // namespace

std::vector<std::string> RunOpenDialog(QWidget* owner, uint32_t* filterIndex, bool several,
                                       std::span<const char* const> ownFilters) {
    QFileDialog dialog(owner);
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QStringList filters;
    for (const char* f : ownFilters.empty() ? std::span<const char* const>(kOpenFilters) : ownFilters)
        filters << QString::fromLatin1(f);
    dialog.setNameFilters(filters);
    // An index out of range falls back to the first filter. With the four default filters, 0 or 7
    // starts at 1. The pointer is read before the dialog opens, so it must not be null.
    const uint32_t start = *filterIndex >= 1 && *filterIndex <= filters.size() ? *filterIndex : 1;
    dialog.selectNameFilter(filters[static_cast<int>(start) - 1]);
    if (dialog.exec() != QDialog::Accepted) return {};
    // indexOf gives -1 when the selected filter is not one of ours, and *filterIndex then keeps
    // its old value. Choosing the third filter writes back 3.
    const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0) *filterIndex = static_cast<uint32_t>(chosen + 1);
    std::vector<std::string> out;
    // Every chosen path is turned back into the sheet's byte form with PathBytes.
    for (const QString& f : dialog.selectedFiles()) out.push_back(PathBytes(f));
    return out;
}

std::optional<std::string> QtSheetDialogs::OpenFileName(uint32_t* filterIndex) {
    // Only one file can be picked here, so the front path is the choice and an empty vector means
    // Cancel.
    std::vector<std::string> paths = RunOpenDialog(owner_, filterIndex, false);
    if (paths.empty()) return std::nullopt;
    return paths.front();
}

std::optional<std::string> QtSheetDialogs::SaveFileName() {
    // getSaveFileName reports Cancel as an empty name.
    const QString name = QFileDialog::getSaveFileName(owner_);
    if (name.isEmpty()) return std::nullopt;
    return PathBytes(name);
}

std::optional<std::string> QtSheetDialogs::BrowseNewFileName() {
    static const char* const kFilters[] = {
        engine::SharedText(engine::Msg::QuillwrightFilesFilter),
        engine::Text(engine::Msg::DocumentFilesFilter),
        engine::Text(engine::Msg::AllFilesFilter),
    };
    QFileDialog dialog(owner_);
    // The name of the file still to be written need not exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Open mode with read-only turned off lets the user type a new name as well as pick an
    // existing one.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Qt's own dialog matches the filters in any case; a platform's may not.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    QStringList filters;
    for (const char* f : kFilters) filters << QString::fromLatin1(f);
    dialog.setNameFilters(filters);
    // A dialog accepted with no file selected counts as Cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return PathBytes(dialog.selectedFiles().first());
}

std::optional<std::string> QtSheetDialogs::SaveAsFileName(const std::string& proposed) {
    // The proposed path is the dialog's starting directory and name.
    const QString name = QFileDialog::getSaveFileName(owner_, QString(), PathText(proposed));
    if (name.isEmpty()) return std::nullopt;
    return PathBytes(name);
}

bool QtSheetDialogs::SetupPrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, owner_);
    // A PDF file is offered too: without it a machine with no printer could not print at all.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // Selection and page ranges are turned off, so a job always prints every page of every part.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}

// keepPrinting may be empty. KeepPrinting then only reports whether the job has already failed.
QtPagePrinter::QtPagePrinter(QPainter& painter, QPrinter& printer, std::function<bool()> keepPrinting)
    : painter_(painter), printer_(printer), keepPrinting_(std::move(keepPrinting)) {}

// The printable height in the printer's device pixels, the units the sink lays out lines in.
int QtPagePrinter::PageHeight() const { return printer_.height(); }

int QtPagePrinter::TextWidth(std::string_view text) const {
    // Text arrives as CP1252 bytes and is decoded before it is measured, so widths match what
    // DrawText draws.
    return painter_.fontMetrics().horizontalAdvance(DecodeCp1252(text));
}

void QtPagePrinter::DrawText(int x, int y, std::string_view text) {
    // After a failure or a cancel, drawing does nothing, so the parts still running leave the
    // printer alone.
    if (failed_ || cancelled_) return;
    // y is the top of the line, as the sink counts it.
    painter_.drawText(x, y + painter_.fontMetrics().ascent(), DecodeCp1252(text));
}

void QtPagePrinter::DrawFrame(int left, int top, int right, int bottom) {
    if (failed_ || cancelled_) return;
    painter_.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void QtPagePrinter::DrawLine(int x1, int y1, int x2, int y2) {
    if (failed_ || cancelled_) return;
    painter_.drawLine(x1, y1, x2, y2);
}

void QtPagePrinter::NewPage() {
    // Each page break asks whether to go on. A failed newPage marks the job failed, and every
    // later draw is then skipped.
    if (!KeepPrinting()) return;
    if (!printer_.newPage()) failed_ = true;
}

bool QtPagePrinter::KeepPrinting() {
    // keepPrinting_ is asked only while the job is still live. Once it says no, cancelled_ stays
    // set and the callback is not asked again.
    if (!failed_ && !cancelled_ && keepPrinting_ && !keepPrinting_()) cancelled_ = true;
    return !failed_ && !cancelled_;
}

void SaveListToFile(const engine::ListTarget& list, SheetDialogs& dialogs) {
    const std::optional<std::string> path = dialogs.SaveFileName();
    if (!path) return;
    // Written beside a file of that name and put in its place only whole:
    // a failed save leaves the file the user had.
    storage::ReplaceOptions options;
    options.mustBeWritable = true;
    const storage::ReplaceStatus saved = storage::ReplaceFile(
        *path,
        [&list](int fd) {
            // Written in large blocks: a list can hold a million lines.
            constexpr size_t kChunk = 1 << 16;
            std::string buffer;
            auto put = [&] {
                // Loops because write may take fewer bytes than asked. EINTR retries, and a zero
                // or negative result fails the whole replacement.
                for (size_t done = 0; done < buffer.size();) {
                    const ssize_t n = write(fd, buffer.data() + done, buffer.size() - done);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return false;
                    done += static_cast<size_t>(n);
                }
                buffer.clear();
                return true;
            };
            // The buffer is handed to write whenever it reaches 1 << 16 = 65536 bytes, so about
            // one block plus one line is held at a time.
            for (size_t i = 0, n = list.Size(); i < n; ++i) {
                buffer += list.Text(i);
                buffer += "\r\n";
                if (buffer.size() >= kChunk && !put()) return false;
            }
            // Writes the last partial block. An empty list writes nothing and leaves an empty
            // file.
            return put();
        },
        options);
    // A failed replacement names the path in the NotWritten message, and the success message is
    // not shown.
    if (!saved.Ok()) {
        engine::ShowMessage(engine::Format<engine::Msg::NotWritten>(path->c_str()));
        return;
    }
    engine::ShowMessage(engine::Format("Finsihed writing to file %s", path->c_str()));
}

namespace {

// `file`: the file chosen to print into, empty for a printer.
void CouldNotPrint(const QPrinter& printer, const QString& file) {
    // An empty file name means a printer, so the printer's name goes in the message.
    const QString where = file.isEmpty() ? printer.printerName() : file;
    engine::ShowMessage(engine::Format<engine::Msg::CouldNotPrintTo>(PathBytes(where).c_str()));
}

// A job printed into a file goes into a replacement of it, put in its place
// only when the job is whole: a failed or cancelled job leaves the file the
// user had. A device or a pipe is written directly: there is nothing to keep.
class PrintFile {
public:
    explicit PrintFile(QPrinter& printer) : printer_(printer), chosen_(printer.outputFileName()) {
        // No output file means a printer job, and nothing is redirected.
        if (chosen_.isEmpty()) return;
        const std::string path = PathBytes(chosen_);
        struct stat st {};
        // Only an existing regular file, or a name that does not exist yet, gets a replacement. A
        // device, a pipe, or any stat error other than ENOENT is printed to directly.
        if (stat(path.c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT) return;
        storage::ReplaceOptions options;
        options.mustBeWritable = true;
        // When the replacement cannot begin, failed_ is set and PrintToPrinter stops before it
        // paints.
        replacement_ = storage::Replacement::Begin(path, options, nullptr);
        if (!replacement_) {
            failed_ = true;
            return;
        }
        // The printer now writes to the temporary path, which is the name later checks read.
        printer_.setOutputFileName(PathText(replacement_->TemporaryPath()));
    }
    ~PrintFile() {
        // Puts the chosen name back on the printer whether the job committed or not.
        if (replacement_) printer_.setOutputFileName(chosen_);
    }
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;

    const QString& Chosen() const { return chosen_; }
    // The replacement could not begin: the job cannot start.
    bool Failed() const { return failed_; }
    // The job is whole: its file takes the place of the chosen one.
    bool Commit() { return !replacement_ || replacement_->Commit().Ok(); }

private:
    QPrinter& printer_;
    const QString chosen_;
    std::unique_ptr<storage::Replacement> replacement_;
    bool failed_ = false;
};

// The PDF engine reports no failed write at its end; a file cut short
// lacks the end-of-file marker that closes every PDF.
bool PdfWrittenWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const qint64 tail = 1024;
    // A file of at most 1024 bytes is read from its start, and a longer one from 1024 bytes before
    // its end. A 5000-byte file is read from offset 3976.
    if (f.size() > tail && !f.seek(f.size() - tail)) return false;
    return f.read(tail).contains("%%EOF");
}

}  // namespace

PrintResult PrintToPrinter(QPrinter& printer, const SheetProfile& profile, int pointSize,
                           const std::vector<std::function<void()>>& parts,
                           const std::function<bool()>& keepPrinting) {
    printer.setDocName(QString::fromLatin1(profile.printJobName));
    printer.setCreator(QString::fromLatin1(profile.title));
    PrintFile file(printer);
    QPainter painter;
    // A replacement that did not begin, or a painter that cannot start on the printer, fails
    // before anything is drawn.
    if (file.Failed() || !painter.begin(&printer)) {
        CouldNotPrint(printer, file.Chosen());
        return PrintResult::Failed;
    }
    // Outside 4 to 23 points the printer's default font stays.
    if (pointSize >= 4 && pointSize <= 23) {
        QFont font(QStringLiteral("Courier"), pointSize);
        font.setStyleHint(QFont::TypeWriter);
        painter.setFont(font);
    }
    // Both metrics are taken after the font is set, so the sink's layout matches the printed font.
    const int lineHeight = painter.fontMetrics().height();
    const int charWidth = painter.fontMetrics().horizontalAdvance(QLatin1Char('X'));

    QtPagePrinter page(painter, printer, keepPrinting);
    {
        // The scope ends with this block, before the job's outcome is examined.
        const engine::PrintJobScope printing(page, lineHeight, charWidth);
        for (const auto& part : parts) {
            // Asked before each part, and stops at the first no.
            if (!page.KeepPrinting()) break;
            part();
        }
        // One more ask after the last part, so a cancel at the end still aborts the job.
        page.KeepPrinting();
    }
    if (page.Failed() || page.Cancelled()) {
        // A cancelled job returns without a message, and a failed one reports where it was
        // printing.
        printer.abort();
        painter.end();
        if (page.Cancelled()) return PrintResult::Cancelled;
        CouldNotPrint(printer, file.Chosen());
        return PrintResult::Failed;
    }
    const bool ended = painter.end();
    // After a normal end, any of these counts as a failure. Commit is tested last, so a job that
    // failed a check never takes the place of the user's file.
    if (!ended || printer.printerState() == QPrinter::Error ||
        (printer.outputFormat() == QPrinter::PdfFormat && !PdfWrittenWhole(printer.outputFileName())) ||
        !file.Commit()) {
        CouldNotPrint(printer, file.Chosen());
        return PrintResult::Failed;
    }
    return PrintResult::Printed;
}

PrintResult PrintWithDialog(SheetDialogs& dialogs, const SheetProfile& profile, int pointSize,
                            const std::vector<std::function<void()>>& parts,
                            const std::function<bool()>& keepPrinting) {
    // The print dialog, when accepted, leaves its choices on this printer, which the job then
    // uses.
    QPrinter printer(QPrinter::HighResolution);
    // Named before the dialog: its PDF choice proposes a file after the job.
    printer.setDocName(QString::fromLatin1(profile.printJobName));
    // Cancelling the dialog shows no message.
    if (!dialogs.SetupPrinter(printer)) return PrintResult::Cancelled;
    return PrintToPrinter(printer, profile, pointSize, parts, keepPrinting);
}

void PrintList(const engine::ListTarget& list, SheetDialogs& dialogs, const SheetProfile& profile) {
    // One part prints every line at 10 points. The result is dropped because PrintToPrinter
    // already shows a failure message.
    PrintWithDialog(dialogs, profile, 10, {[&list] {
                        for (size_t i = 0, n = list.Size(); i < n; ++i)
                            engine::PrintLine(engine::SilentTarget(), list.Text(i));
                    }});
}

void EnableListButtons(QPushButton* save, QPushButton* print, bool document, bool runLines,
                       const engine::ListTarget& list) {
    // Enabled while a document is named, or during a run whose list holds at least one line.
    const bool enable = document || (runLines && list.Size() > 0);
    save->setEnabled(enable);
    print->setEnabled(enable);
}

}  // namespace inspector
