#pragma once
// Rich text on report pages is HTML laid out by QTextDocument. A page must show only what it
// carries: no image or style sheet is ever read from a path or an address (a saved report may
// come from anywhere, and a name such as /dev/zero or a pipe would hang or exhaust the program).
// Images travel inside the text as data: addresses.
#include <QTextDocument>

namespace cs::report {

// How deep tables may nest (the text itself counting as one level): each level doubles the
// work of laying out what it holds, so four levels of tables cost at most sixteen times a flat
// text. Contract texts use one or two.
inline constexpr int kMaxRichTextNesting = 5;

class ReportTextDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;
    // HTML or plain text, as Qt::mightBeRichText tells. Every image the text names is settled
    // here: an embedded one is decoded within bounds, any other draws as nothing.
    void setContent(const QString& htmlOrPlain);
    // Whether the text named anything outside itself (a file, an address, a style sheet).
    bool reachesOutside() const { return m_outside; }
    // How deep frames (tables) nest, the document itself counting as one.
    int nesting() const;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QImage imageFor(const QUrl& name);
    bool m_outside = false;
};

// Whether the text holds everything it shows and nests within kMaxRichTextNesting.
bool richTextIsSelfContained(const QString& htmlOrPlain);
// The text as a report prints it: itself when self-contained, else its plain text.
QString selfContainedRichText(const QString& htmlOrPlain);

} // namespace cs::report
