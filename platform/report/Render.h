#pragma once
// Painting prepared pages: on the preview, on a printer (or PDF), anywhere a QPainter goes.
// Page primitives are in millimetres; a painter is told how many device pixels make a millimetre.
#include "platform/report/Document.h"
#include "platform/report/Fonts.h"

#include <QFont>
#include <QFuture>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <functional>

class QPainter;
class QPrinter;

namespace cs::report {

// Paints one page with the paper's top-left corner at originPx. When before is given it is asked
// before each primitive and each step of a chart, with the primitive: once it answers true the
// painting ends there and paintPage returns false.
bool paintPage(QPainter& painter, const Page& page, double pxPerMm, const QPointF& originPx = {},
               const std::function<bool(const Primitive&)>& before = {});

// A page as the preview shows it, painted on a thread of its own so that no page, however dear,
// holds up the window: the part areaPx (pixels from the paper's top-left corner at pxPerMm) of
// white paper with the page on it, at devicePixelRatio device pixels a pixel, for a screen of dpi
// dots an inch. The painting works on a copy of the page that shares nothing painting changes,
// and touches nothing of the caller's: the caller may change or free the page, and itself, at
// once. Cancelling the future stops the painting before the next thing it draws (a single call
// of the painter runs to its end meanwhile, unseen) and drops its picture.
QFuture<QImage> paintPageInBackground(const Page& page, double pxPerMm, const QRect& areaPx,
                                      double devicePixelRatio, double dpi);
// Waits up to ms for every background painting to end; false when some still runs. The program
// stops them all when it ends and waits for them no longer than a moment.
bool waitForBackgroundPainting(int ms);
// Tests: a page that paints slowly. Called on the painting's thread before each primitive and
// chart step a background painting started from now on draws; empty restores plain painting.
void setBackgroundPaintHook(std::function<void(const Primitive&)> hook);

// Where a one-line text run is drawn inside its rectangle: its advance width and line height,
// placed by its alignment (millimetres). Tests use it to see that runs do not overprint.
QRectF textExtentMm(const Primitive& text);

// The width of one line of text, in millimetres; whether it fits a width.
double textWidthMm(const QString& text, const FontSpec& font);
bool textFitsMm(const QString& text, const FontSpec& font, double widthMm);
// Heights in millimetres, for bands that stretch to their content.
double textHeightMm(const QString& text, const FontSpec& font, double widthMm, bool wrap);
double richTextHeightMm(const QString& htmlOrPlain, const FontSpec& font, double widthMm);
// Where each line of a rich text ends, from its top, ascending: the places it may break.
std::vector<double> richTextLineBottomsMm(const QString& htmlOrPlain, const FontSpec& font, double widthMm);

// The one printer choice of the program: printer set-up in any preview changes it for all.
QPrinter& sharedPrinter();
// True when the printer writes a PDF file it has a name for: it needs no printer installed.
bool printsToFile(const QPrinter& printer);
// Whether the shared printer can print now: it writes a file, or a printer is installed.
bool sharedPrinterUsable();
// Tests replace the question whether a printer is installed on the machine; empty restores it.
void setPrinterProbe(std::function<bool()> probe);
// The shared printer, on the system's default printer when none was chosen and it writes no file.
QPrinter& readySharedPrinter();
// Begins a print job on the printer. The printer keeps the coordinates its last job drew in (a
// window's picture scaled to the page, a report scaled to millimetres) until told others, so
// every job starts by giving it the painter's own; else its first texts land off the paper.
bool beginPrinting(QPainter& painter, QPrinter& printer);

// Prints pages from..to (1-based, both included; 0 for the last) on the printer, each page on
// paper of its own size. Returns false with a Chinese reason when the printer cannot start.
bool printDocument(const Document& doc, QPrinter& printer, QString* error = nullptr,
                   int fromPage = 1, int toPage = 0);

} // namespace cs::report
