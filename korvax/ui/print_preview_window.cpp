/*
 * Shows a print run in a modal window and prints it, to a system printer or as a PDF.
 * LayoutForPrinter is the hub: it lays the print-out out for the shared printer's page layout,
 * gives the page size and count to PreviewPages and leaves one empty picture slot per page.
 * Painting asks PreviewPages where the sheets lie, records a page's picture when it is first
 * needed and replays it scaled. Resizes, zoom choices, keys and scroll bars change only
 * PreviewPages or its scroller and then repaint. A change of settings, printer or dates sets the
 * busy flag, which keeps pages from being drawn until the layout is done again.
 */
#include "korvax/ui/print_preview_window.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPageSetupDialog>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "korvax/base/text_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/print/layout/print_device.h"
#include "korvax/print/layout/print_run.h"
#include "korvax/print/layout/qt_print_surface.h"
#include "korvax/ui/common_dialogs.h"
#include "korvax/ui/dialog_run.h"
#include "korvax/ui/parent_window.h"
#include "korvax/ui/print_settings_pages.h"
#include "korvax/ui/property_sheet.h"
#include "korvax/ui/qt_text.h"
#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

std::unique_ptr<QPrinter> g_printer;
// Has a meaning only once g_printer exists, so PreviewPrinterIsPdf makes the printer before it
// reads this.
bool g_printerIsPdf = false;

// The button texts and their hints (first line: the tool tip).
struct ButtonText {
    // Selects the command in the triggered handler and forms the action's object name, such as
    // "button401".
    int id;
    const char* text;
    const char* hint;
};
// The order here is the order on the tool bar.
constexpr ButtonText kButtons[] = {
    {403, "Datumsbereich", "Datumsbereich für die Ausgabe festlegen.\nDatumsbereich für die Ausgabe festlegen."_cp1252},
    {400, "Konfigurieren", "Druckausgabe konfigurieren.\nDruckausgabe konfigurieren."},
    {402, "Drucker", "Drucker auswählen und konfigurieren.\nDrucker auswählen und konfigurieren."_cp1252},
    {401, "Drucken", "Aktuelles Dokument drucken.\nAktuelles Dokument drucken."},
};

// Shows the wait cursor for the scope's life.
class WaitCursor {
public:
    // Qt stacks override cursors, so each one set needs exactly one restore; the destructor gives
    // it on early returns and exceptions too.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void Message(QWidget* owner, const std::string& text)
{
    zlv::ui().messageBox(text, Settings().applicationTitle, zlv::MessageIcon::Information, zlv::MessageButtons::Ok,
                         owner);
}

} // namespace

// The choice between system printer and PDF is made once, when the printer is created, and holds
// until ReleasePreviewPrinter. A printer installed in the meantime is not noticed.
QPrinter& PreviewPrinter()
{
    if (!g_printer) {
        const bool system = !QPrinterInfo::availablePrinterNames().isEmpty();
        g_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        g_printerIsPdf = !system;
        if (g_printerIsPdf) {
            g_printer->setOutputFormat(QPrinter::PdfFormat);
            g_printer->setResolution(kPdfDpi);
            // Full page and zero margins put the origin of the PDF page at the corner of the
            // sheet.
            g_printer->setFullPage(true);
            g_printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        }
    }
    return *g_printer;
}

bool PreviewPrinterIsPdf()
{
    PreviewPrinter();
    return g_printerIsPdf;
}

// References obtained from PreviewPrinter are dead after this. The next call to it makes a new
// printer and looks for system printers again.
void ReleasePreviewPrinter()
{
    g_printer.reset();
}

// The page area: grey, with the pages the window places on it, and the two
// scroll bars of the preview's scroller.
class PreviewClient : public QAbstractScrollArea {
public:
    explicit PreviewClient(TQRXPreviewWindow& window) : QAbstractScrollArea(&window), window_(window)
    {
        setObjectName(QStringLiteral("client"));
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setFocusPolicy(Qt::StrongFocus);
        // The callbacks capture this client and are stored in the scroller inside the window's
        // pages_. When the window is destroyed its members go before its Qt children, so the
        // callbacks are gone before the client is.
        TProfiScroller::Window& w = window.Pages().Scroller().WindowState();
        w.repaint = [this] {
            viewport()->update();
            window_.UpdateStatus();
        };
        w.barRange = [this](bool horizontal, int32_t maximum) {
            QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
            const QSignalBlocker block(bar);
            bar->setRange(0, maximum);
        };
        // Setting the slider of a tracking bar raises actionTriggered with SliderMove. Without the
        // block, a position set by the scroller would come back through BarAction as a thumb
        // movement by the user.
        w.barPosition = [this](bool horizontal, int32_t position) {
            QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
            const QSignalBlocker block(bar);
            bar->setSliderPosition(position);
        };
        for (const bool horizontal : {true, false}) {
            // Steps of 1 are only placeholders for Qt's own movement: BarAction passes the kind of
            // step to the scroller, which decides how far to go.
            QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
            bar->setSingleStep(1);
            bar->setPageStep(1);
            connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, horizontal](int action) {
                BarAction(bar, horizontal, action);
            });
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), QColor(128, 128, 128));
        window_.PaintPages(painter);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        window_.ClientResized();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        window_.KeyDown(event->key(), (event->modifiers() & Qt::ControlModifier) != 0);
    }
    // Empty because the scroller asks for repaints through its repaint callback; Qt's own notice
    // of a changed bar value must not move anything as well.
    void scrollContentsBy(int, int) override {}

private:
    // Translates a Qt slider action into a scroller event. Qt emits actionTriggered after it has
    // moved the slider position but before the value follows, so the position set at the end of
    // this method is the one the bar finally takes.
    void BarAction(QScrollBar* bar, bool horizontal, int action)
    {
        using E = TProfiScroller::ScrollEvent;
        E event;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: event = E::LineUp; break;
        case QAbstractSlider::SliderSingleStepAdd: event = E::LineDown; break;
        case QAbstractSlider::SliderPageStepSub: event = E::PageUp; break;
        case QAbstractSlider::SliderPageStepAdd: event = E::PageDown; break;
        case QAbstractSlider::SliderToMinimum: event = E::Top; break;
        case QAbstractSlider::SliderToMaximum: event = E::Bottom; break;
        case QAbstractSlider::SliderMove: event = E::ThumbTrack; break;
        // Actions without a scroller event leave the scroller and the bar as they are.
        default: return;
        }
        TProfiScroller& scroller = window_.Pages().Scroller();
        if (horizontal)
            scroller.HScroll(event, bar->sliderPosition());
        else
            scroller.VScroll(event, bar->sliderPosition());
        // The bar shows where the scroller went, whatever the bar's own step.
        const int32_t position = horizontal ? scroller.xPos : scroller.yPos;
        // Keeps this correction from being reported as another bar action.
        const QSignalBlocker block(bar);
        bar->setSliderPosition(scroller.BarPosition(horizontal, position));
    }

    TQRXPreviewWindow& window_;
};

// Builds the widgets only; the zoom box stays empty and no page is laid out until SetupWindow. The
// run is held by reference and must outlive the window. Without a parent, the top-level window
// found by GetTopLevelWindow owns the dialog.
TQRXPreviewWindow::TQRXPreviewWindow(PrintRun& run, QWidget* parent)
    : QDialog(parent ? parent : GetTopLevelWindow(nullptr), Qt::Window | Qt::WindowSystemMenuHint |
                                                           Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint |
                                                           Qt::WindowMinimizeButtonHint),
      run_(run)
{
    setObjectName(QStringLiteral("printPreview"));
    setWindowTitle(QStringLiteral("Druckvoransicht"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    QFont barFont = toolBar_->font();
    barFont.setPointSize(10);
    toolBar_->setFont(barFont);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ButtonText& b : kButtons) {
        if (b.id == 403 && !run.DateButton())
            continue;
        const std::string hint = b.hint;
        QAction* action = toolBar_->addAction(ToQString(b.text));
        action->setObjectName(QStringLiteral("button%1").arg(b.id));
        // Takes the text before the line break. A hint without one is used whole, because find
        // then gives npos and substr runs to the end.
        action->setToolTip(ToQString(hint.substr(0, hint.find('\n'))));
        action->setStatusTip(action->toolTip());
        connect(action, &QAction::triggered, this, [this, id = b.id] {
            switch (id) {
            case 400: CmSettings(); break;
            case 401: CmPrint(); break;
            case 402: CmPrinterSetup(); break;
            case 403: CmDateRange(); break;
            }
        });
        if (b.id == 401) {
            // Ctrl+P prints the report shown, as in every other program.
            action->setShortcut(QKeySequence::Print);
            action->setShortcutContext(Qt::WindowShortcut);
            auto* space = new QWidget(toolBar_);
            space->setFixedWidth(10);
            toolBar_->addWidget(space);
        } else {
            toolBar_->addSeparator();
        }
    }
    auto* zoomLabel = new QLabel(QStringLiteral("Zoom:"), toolBar_);
    zoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    zoomLabel->setContentsMargins(4, 0, 4, 0);
    toolBar_->addWidget(zoomLabel);
    zoomBox_ = new QComboBox(toolBar_);
    zoomBox_->setObjectName(QStringLiteral("zoom"));
    zoomBox_->setMinimumWidth(90);
    toolBar_->addWidget(zoomBox_);
    layout->addWidget(toolBar_);

    // Made after the zoom box, because a resize of the page area ends in ClientResized, which
    // reads the box's current index.
    client_ = new PreviewClient(*this);
    layout->addWidget(client_, 1);

    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    status_ = new QLabel(statusBar);
    status_->setObjectName(QStringLiteral("status"));
    statusBar->addWidget(status_, 1);
    // The gauge of the frame, which nothing advances.
    auto* gauge = new QProgressBar(statusBar);
    gauge->setObjectName(QStringLiteral("gauge"));
    gauge->setRange(1, 100);
    gauge->setValue(1);
    gauge->setTextVisible(false);
    gauge->setFixedSize(200, 12);
    statusBar->addPermanentWidget(gauge);
    layout->addWidget(statusBar);

    // activated fires for a choice by the user, not for setCurrentIndex, so SelectZoom can move
    // the box without running this as well. The focus ends on the page area, so the next keys
    // scroll the pages.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        pages_.SetZoom(index);
        UpdateStatus();
        toolBar_->setFocus();
        client_->setFocus();
    });
    // Page keys work whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Defined here because the unique_ptr members need the complete QPicture and QtTextMeasurer types,
// which the header only declares.
TQRXPreviewWindow::~TQRXPreviewWindow() = default;

QAbstractScrollArea* TQRXPreviewWindow::Client() const
{
    return client_;
}

// Gives the 0.1 mm units in one screen pixel, from 254 units to the inch: at 96 dpi that is 254 /
// 96 = 2.646. The horizontal dpi serves both axes, so sheets keep their proportions. A dpi that is
// not positive counts as 96, which also avoids a division by zero.
double TQRXPreviewWindow::UnitsPerPixel() const
{
    const double dpi = client_->viewport()->logicalDpiX();
    return 254.0 / (dpi > 0 ? dpi : 96.0);
}

// Carries the run's Landscape setting to the shared printer. It has to run before
// LayoutForPrinter, which takes the paper from the printer's page layout.
void TQRXPreviewWindow::ApplyOrientation()
{
    QPrinter& printer = PreviewPrinter();
    const auto wanted = run_.Setup().Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (printer.pageLayout().orientation() != wanted)
        printer.setPageOrientation(wanted);
}

bool TQRXPreviewWindow::SetupWindow()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    {
        const QSignalBlocker block(zoomBox_);
        zoomBox_->clear();
        for (const auto& entry : PreviewPages::ZoomTable())
            zoomBox_->addItem(QString::fromLatin1(entry.text));
        // Must be set before LayoutForPrinter, since ClientResized takes the zoom from the box.
        zoomBox_->setCurrentIndex(PreviewPages::kStartZoom);
    }
    PreviewPrinter();
    ApplyOrientation();
    run_.Start();
    // Asked only after Start has prepared the run. A run without a print-out passes this check and
    // shows an empty page area.
    if (run_.PrintOut() && run_.PrintOut()->UnknownPrintType()) {
        Message(this, FormatString("Die Druckart %d kann nicht ausgegeben werden.",
                                   static_cast<int>(run_.Setup().PrintType)));
        return false;
    }
    LayoutForPrinter();
    return true;
}

// Rebuilds all that depends on the printer or the data: the measurer, the page layout and the
// picture slots. Call it after any change to orientation, settings or data; the window otherwise
// goes on replaying the old pictures.
void TQRXPreviewWindow::LayoutForPrinter()
{
    const WaitCursor wait;
    // The pictures were recorded with the old measurer and print-out, so they go before either is
    // replaced.
    pictures_.clear();
    QPrinter& printer = PreviewPrinter();
    // The same resolution must serve layout and recording, because PaintPages scales the pictures
    // back by this measurer's Scale().
    const int dpi = PreviewPrinterIsPdf() ? kPdfDpi : printer.resolution();
    measurer_ = std::make_unique<QtTextMeasurer>(dpi);
    TQarnexPrintOut* out = run_.PrintOut();
    if (out) {
        PrintSurface surface(*measurer_);
        out->Layout(surface, DeviceMetrics(printer.pageLayout()));
        // Makes empty slots only; PagePicture fills each one when its page is first drawn, so a
        // long print-out opens without recording every page.
        pictures_.resize(static_cast<size_t>(out->PageCount()));
        pages_.SetPages(out->PageWidth(), out->PageHeight(), out->PageCount());
    }
    // Cleared before ClientResized, because UpdateStatus does nothing while busy is set.
    pages_.busy = false;
    ClientResized();
}

// Passes the new client size on in 0.1 mm, then applies the zoom again, since the scroll geometry
// depends on that size. At 96 dpi a viewport of 1000 by 600 pixels becomes about 2646 by 1588
// units. While the zoom box is empty its index is -1, which SetZoom ignores.
void TQRXPreviewWindow::ClientResized()
{
    const double unit = UnitsPerPixel();
    const QSize size = client_->viewport()->size();
    pages_.SetClientSize(size.width() * unit, size.height() * unit);
    pages_.SetZoom(zoomBox_->currentIndex());
    UpdateStatus();
    client_->viewport()->update();
}

// Moves the box and the pages together. setCurrentIndex does not emit activated, so SetZoom is
// called here directly; an index outside the box is ignored.
void TQRXPreviewWindow::SelectZoom(int index)
{
    if (index < 0 || index >= zoomBox_->count())
        return;
    zoomBox_->setCurrentIndex(index);
    pages_.SetZoom(index);
    UpdateStatus();
    client_->viewport()->update();
}

// StatusText describes the last layout, so the pages are placed again first, without collecting
// them. While busy or without pages the old text stays.
void TQRXPreviewWindow::UpdateStatus()
{
    if (!pages_.HasPages() || pages_.busy)
        return;
    pages_.LayoutPages(nullptr);
    status_->setText(ToQString(pages_.StatusText()));
}

QString TQRXPreviewWindow::StatusText() const
{
    return status_->text();
}

// Page numbers start at 1 and the slots at 0, so the caller must keep page within 1 to PageCount,
// as PaintPages does. The reference is valid until LayoutForPrinter clears the pictures.
const QPicture& TQRXPreviewWindow::PagePicture(int32_t page)
{
    std::unique_ptr<QPicture>& picture = pictures_[static_cast<size_t>(page - 1)];
    if (!picture) {
        // Recorded once in printer dots, replayed at any zoom.
        picture = std::make_unique<QPicture>();
        // Ends with this block, so the recording is closed before the picture is replayed.
        QPainter painter(picture.get());
        PainterSurface surface(painter, *measurer_);
        run_.PrintOut()->PrintPage(page, surface);
    }
    return *picture;
}

// Draws each placed sheet with its frame and shadow, then replays the page's picture on it. The
// measurer is null until the first LayoutForPrinter, so a paint before that draws no pages.
void TQRXPreviewWindow::PaintPages(QPainter& painter)
{
    TQarnexPrintOut* out = run_.PrintOut();
    if (pages_.busy || !out || !measurer_)
        return;
    std::vector<PreviewPages::PlacedPage> placed;
    const PreviewPages::Layout layout = pages_.LayoutPages(&placed);
    UpdateStatus();
    const double pixels = 1.0 / UnitsPerPixel();   // pixels per 0.1 mm
    const double zoom = pages_.Zoom();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreviewPages::PlacedPage& page : placed) {
        // Position and size already include the zoom, so only the conversion to pixels is left. At
        // 96 dpi and 100 %, a sheet 2100 units wide becomes 2100 / 2.646, about 794 pixels.
        const QRectF sheet(page.x * pixels, page.y * pixels, layout.pageWidth * pixels, layout.pageHeight * pixels);
        painter.fillRect(sheet, Qt::white);
        // Frame (0.25 mm) and shadow (0.4 mm further right and down).
        const double frame = std::max(1.0, 3 * pixels);
        const double shadow = 4 * pixels;
        painter.setPen(QPen(Qt::black, frame));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(sheet);
        painter.setPen(QPen(Qt::black, frame));
        painter.drawLine(QPointF(sheet.right() + shadow, sheet.top() + shadow),
                         QPointF(sheet.right() + shadow, sheet.bottom() + shadow));
        painter.drawLine(QPointF(sheet.left() + shadow, sheet.bottom() + shadow),
                         QPointF(sheet.right() + shadow, sheet.bottom() + shadow));
        // A placed number outside the print-out keeps its blank sheet but has no picture to
        // replay.
        if (page.number < 1 || page.number > out->PageCount())
            continue;
        // Paired with restore, so that clip, offset and scale do not carry over to the next sheet.
        painter.save();
        // Set before translate and scale, because the sheet is given in viewport pixels.
        painter.setClipRect(sheet);
        // The printable area starts at the printer's unprintable margins.
        painter.translate(sheet.left() + out->Metrics().unprintableLeft * zoom * pixels,
                          sheet.top() + out->Metrics().unprintableTop * zoom * pixels);
        // Turns printer dots into screen pixels: zoom * pixels is the screen pixels per 0.1 mm of
        // paper, and Scale() stands for the dots per 0.1 mm. With 600 dpi (2.362 dots) on a 96 dpi
        // screen at 100 %, the factor is 0.378 / 2.362 = 0.16, the same as 96 / 600.
        const double scale = zoom * pixels / measurer_->Scale();
        painter.scale(scale, scale);
        painter.drawPicture(0, 0, PagePicture(page.number));
        painter.restore();
    }
}

// Reached from the page area, from the event filter and from the dialog's own key handler.
// PreviewPages scrolls by itself but only reports a zoom index, so the change goes through
// SelectZoom to keep the box in step. Keys not listed are dropped here.
void TQRXPreviewWindow::KeyDown(int key, bool ctrl)
{
    PreviewPages::Key k = PreviewPages::Key::Other;
    switch (key) {
    case Qt::Key_PageUp: k = PreviewPages::Key::PageUp; break;
    case Qt::Key_PageDown: k = PreviewPages::Key::PageDown; break;
    case Qt::Key_End: k = PreviewPages::Key::End; break;
    case Qt::Key_Home: k = PreviewPages::Key::Home; break;
    case Qt::Key_Left: k = PreviewPages::Key::Left; break;
    case Qt::Key_Right: k = PreviewPages::Key::Right; break;
    case Qt::Key_Up: k = PreviewPages::Key::Up; break;
    case Qt::Key_Down: k = PreviewPages::Key::Down; break;
    case Qt::Key_Plus: k = PreviewPages::Key::ZoomIn; break;
    case Qt::Key_Minus: k = PreviewPages::Key::ZoomOut; break;
    default: return;
    }
    const int zoom = pages_.KeyDown(k, ctrl);
    if (zoom >= 0)
        SelectZoom(zoom);
    UpdateStatus();
}

// Sees the keys of the child widgets that existed at the end of the constructor. The page area
// itself is left out because its keyPressEvent already calls KeyDown. Returning true uses the key
// up, so an arrow key pressed in the zoom box scrolls the pages instead of changing the entry.
bool TQRXPreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched != client_) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the numeric pad's + and - zoom; the other page keys scroll.
        const bool zoomKey = (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus);
        if (zoomKey && !(key->modifiers() & Qt::KeypadModifier))
            return false;
        switch (key->key()) {
        case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home:
        case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        case Qt::Key_Plus: case Qt::Key_Minus:
            KeyDown(key->key(), (key->modifiers() & Qt::ControlModifier) != 0);
            return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TQRXPreviewWindow::keyPressEvent(QKeyEvent* event)
{
    // Only Escape reaches QDialog, which closes the window on it. The other keys stay away from
    // the dialog's default handling, such as Enter pressing a default button.
    if (event->key() == Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    KeyDown(event->key(), (event->modifiers() & Qt::ControlModifier) != 0);
}

// Opens the settings sheet on the run's own setup and lays everything out again afterwards,
// whichever way the sheet was closed.
void TQRXPreviewWindow::CmSettings()
{
    pages_.busy = true;
    // repaint draws at once, so the pages are gone from the screen before the sheet opens.
    client_->viewport()->repaint();
    // An additional page for the sheet, or null. It arrives as void* and is cast straight back, so
    // it must have been passed as a QWidget pointer, not as one to a derived or second base class.
    void* extra = run_.SettingsOpening();
    {
        TExPropertySheet sheet(this, "Druckeinstellungen", true, extra ? 2 : 0);
        sheet.Rules().SetShowHelp(true);
        AddPrintSettingsPages(sheet.Rules(), run_.Database(), run_.Setup().Name, run_.Setup());
        if (extra)
            sheet.SetHostPage(static_cast<QWidget*>(extra));
        sheet.Execute();
    }
    // The sheet may have changed Landscape, so the printer has to follow before the layout reads
    // it.
    ApplyOrientation();
    run_.SettingsClosed();
    LayoutForPrinter();
}

// Prints a print-out of its own from NewPrintOut, so the one on screen and its layout are not used
// for the output. Cancelling either dialog ends the command with nothing printed.
void TQRXPreviewWindow::CmPrint()
{
    std::unique_ptr<TQarnexPrintOut> out = run_.NewPrintOut();
    const std::string title = Settings().applicationTitle;
    QPrinter& printer = PreviewPrinter();
    if (!PreviewPrinterIsPdf()) {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        printer.setDocName(ToQString(title));
        const WaitCursor wait;
        PrintToDevice(*out, printer, printer.resolution());
        return;
    }
    // No printer installed: the pages go into a PDF file of the user's.
    std::string path;
    if (!FileOpenSaveDlg(this, path, false, "PDF-Dokument (*.pdf)|*.pdf|", "pdf", kFileOverwritePrompt, nullptr,
                         "Druckausgabe als PDF-Datei speichern"))
        return;
    int32_t pages = 0;
    std::string error;
    bool written;
    {
        // The inner block restores the normal cursor before the result message appears.
        const WaitCursor wait;
        // Hands the printer's current page layout to the PDF, so the file gets the paper and
        // orientation the preview was laid out for.
        const QPageLayout layout = printer.pageLayout();
        written = WritePrintOutPdf(*out, zlv::fileSystemName(path), title, &pages, &error, &layout);
    }
    if (written)
        Message(this, FormatString("Es ist kein Drucker eingerichtet. Die Druckausgabe (%d Seiten) wurde "
                                   "in die PDF-Datei \"%s\" geschrieben.",
                                   static_cast<int>(pages), path.c_str()));
    else
        Message(this, "Die PDF-Datei konnte nicht geschrieben werden: " + error);
}

void TQRXPreviewWindow::CmPrinterSetup()
{
    QPrinter& printer = PreviewPrinter();
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog changes the printer directly, so the orientation is copied back to the setup.
    // Otherwise the next ApplyOrientation would turn the printer back to the old one.
    run_.Setup().Landscape = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    pages_.busy = true;
    client_->viewport()->repaint();
    LayoutForPrinter();
}

// Lets the run ask for a new date range; it needs the run's callback and does nothing without one.
// The pages stay marked busy while the data may be changing.
void TQRXPreviewWindow::CmDateRange()
{
    if (!run_.HasCallback())
        return;
    pages_.busy = true;
    const bool rebuilt = run_.DateRange();
    if (rebuilt)
        LayoutForPrinter();
    // LayoutForPrinter has already cleared the flag after a rebuild; this covers the case where
    // nothing was rebuilt and the old pages come back.
    pages_.busy = false;
    client_->viewport()->update();
}

// Blocks until the window is closed. If SetupWindow refuses the print type, its message has been
// shown and the window never opens.
void TQRXPreviewWindow::Execute()
{
    if (!SetupWindow())
        return;
    // Shown by exec, so that it is modal.
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void RunPrintPreview(PrintRun& run)
{
    // A host without a display gets the run set up and closed, as without
    // a window.
    if (!WidgetsAvailable()) {
        run.Start();
        return;
    }
    // The window lives on the stack, so its pictures and layout are released when the preview
    // closes, while the run stays with the caller.
    TQRXPreviewWindow window(run);
    window.Execute();
}

} // namespace korvax
