/*
 * The sheet, shared-string and style parts are each extracted with the external unzip tool. Only a
 * missing sheet ends the read; missing strings or styles just leave their tables empty. Styles are
 * parsed first into a table of fonts and a table of cell formats (xfs), and each cell's s index
 * then picks its xf, whose number-format id and font id are resolved into the cell. The sheet XML
 * is read in one pass: col elements fill widths, row elements are counted, and each c element
 * becomes a typed XlsxCell stored under its zero-based (row, col). ok becomes true only when the
 * sheet was extracted and parsed without an XML error.
 */
#pragma once
// Reads a written .xlsx back for tests: unzips the package and parses the first sheet, its
// shared strings and its styles, so a test can check each cell's type, value, number format and
// font. Header-only so that every test folder that writes workbooks can include it.
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <map>
#include <utility>

namespace cs::test {

// parseStyles also uses this struct to hold a font, filling only the font members.
struct XlsxCell {
    enum Type { Number, Text, Bool, Error, Other };
    Type type = Other;
    QString value;       // text as stored: the string, or the number's digits
    QString numFormat;   // format code; "" for General
    QString fontName;
    double fontSize = 0;
    bool bold = false, italic = false, underline = false, strike = false;

    // Returns 0 for text that is not a number.
    double number() const { return value.toDouble(); }
    // A number counts as a date when its format mentions a two-letter year, so a "yyyy-mm-dd" code
    // and built-in 14 ("m/d/yy") qualify, while a number under General does not.
    bool isDate() const { return type == Number && numFormat.contains(QLatin1String("yy")); }
};

class XlsxSheet {
public:
    bool ok = false;
    QString error;
    std::map<std::pair<int, int>, XlsxCell> cells;   // (row, col) from 0
    QMap<int, double> widths;                         // column from 0 -> width, where set
    int rowElements = 0;                              // <row> elements in the sheet

    // Returns null for an absent cell, and also for a styled blank cell, because read never stores
    // those.
    const XlsxCell* cell(int row, int col) const
    {
        auto it = cells.find({row, col});
        return it == cells.end() ? nullptr : &it->second;
    }
    bool has(int row, int col) const { return cell(row, col) != nullptr; }
    QString text(int row, int col) const
    {
        const XlsxCell* c = cell(row, col);
        return c ? c->value : QString();
    }
    // Returns -1 when no cell is stored; rows made only of blank cells do not count.
    int lastRow() const
    {
        int r = -1;
        for (const auto& [key, c] : cells)
            r = std::max(r, key.first);
        return r;
    }
    // Cells of one row as (column, value) texts, in column order: handy in failure messages.
    QStringList rowTexts(int row) const
    {
        QStringList out;
        for (const auto& [key, c] : cells)
            if (key.first == row)
                out << QStringLiteral("%1=%2").arg(key.second).arg(c.value);
        return out;
    }

    static XlsxSheet read(const QString& path)
    {
        XlsxSheet s;
        QByteArray sheetXml;
        // Without the sheet part, the error holds unzip's message and ok stays false.
        if (!unzip(path, QStringLiteral("xl/worksheets/sheet1.xml"), &sheetXml, &s.error))
            return s;
        QByteArray stringsXml, stylesXml;
        // A failed extraction leaves the buffer empty and passes no error, so a missing part
        // yields an empty table.
        unzip(path, QStringLiteral("xl/sharedStrings.xml"), &stringsXml, nullptr);
        unzip(path, QStringLiteral("xl/styles.xml"), &stylesXml, nullptr);

        const QStringList shared = parseSharedStrings(stringsXml);
        const Styles styles = parseStyles(stylesXml);

        QXmlStreamReader x(sheetXml);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("row")) {
                // Counts every row element, including rows with no stored cell, unlike lastRow.
                ++s.rowElements;
            } else if (x.name() == QLatin1String("col")) {
                const auto a = x.attributes();
                // min and max are 1-based and inclusive; min 2 with max 4 sets widths for columns
                // 1 to 3.
                const int mn = a.value("min").toInt(), mx = a.value("max").toInt();
                for (int c = mn; c <= mx; ++c)
                    s.widths[c - 1] = a.value("width").toDouble();
            } else if (x.name() == QLatin1String("c")) {
                const auto a = x.attributes();
                const auto [row, col] = parseRef(a.value("r").toString());
                const QString t = a.value("t").toString();
                // A cell without s gets 0 here, so it takes the first xf.
                const int style = a.value("s").toInt();
                XlsxCell cell;
                QString v;
                // Read the cell's children: <v>, or <is><t> for inline strings.
                while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t")))
                        v += x.readElementText();
                }
                if (t == QLatin1String("s")) {
                    cell.type = XlsxCell::Text;
                    // v is an index into the shared strings; an index out of range gives an empty
                    // string.
                    cell.value = shared.value(v.toInt());
                } else if (t == QLatin1String("inlineStr") || t == QLatin1String("str")) {
                    cell.type = XlsxCell::Text;
                    cell.value = v;
                } else if (t == QLatin1String("b")) {
                    cell.type = XlsxCell::Bool;
                    cell.value = v;
                } else if (t == QLatin1String("e")) {
                    cell.type = XlsxCell::Error;
                    cell.value = v;
                } else if (v.isEmpty()) {
                    cell.type = XlsxCell::Other;   // a formatted blank cell
                } else {
                    cell.type = XlsxCell::Number;
                    cell.value = v;
                }
                // The custom numFmt table wins over the built-in list; for example, numFmtId 14
                // with no custom entry gives "m/d/yy", which isDate accepts.
                if (style >= 0 && style < styles.xfs.size()) {
                    const Xf& xf = styles.xfs.at(style);
                    cell.numFormat = styles.numFormats.value(xf.numFmt, builtinFormat(xf.numFmt));
                    if (xf.font >= 0 && xf.font < styles.fonts.size()) {
                        const XlsxCell& f = styles.fonts.at(xf.font);
                        cell.fontName = f.fontName;
                        cell.fontSize = f.fontSize;
                        cell.bold = f.bold;
                        cell.italic = f.italic;
                        cell.underline = f.underline;
                        cell.strike = f.strike;
                    }
                }
                // Blank cells are dropped here, whatever their style.
                if (cell.type != XlsxCell::Other)
                    s.cells[{row, col}] = cell;
            }
        }
        // On an XML error ok stays false, although the cells read before the error are kept.
        if (x.hasError()) {
            s.error = x.errorString();
            return s;
        }
        s.ok = true;
        return s;
    }

private:
    // Indices taken from a cellXfs entry: a number-format id and a font position.
    struct Xf {
        int numFmt = 0;
        int font = 0;
    };
    struct Styles {
        QMap<int, QString> numFormats;
        QVector<XlsxCell> fonts;   // only the font members are used
        QVector<Xf> xfs;
    };

    // The number formats a spreadsheet knows by number alone (a writer may store one of these
    // codes as its number); "" for General.
    static QString builtinFormat(int id)
    {
        switch (id) {
        case 0: return {};
        case 1: return QStringLiteral("0");
        case 2: return QStringLiteral("0.00");
        case 3: return QStringLiteral("#,##0");
        case 4: return QStringLiteral("#,##0.00");
        case 14: return QStringLiteral("m/d/yy");
        default: return QStringLiteral("builtin:%1").arg(id);
        }
    }

    // Runs unzip -p, which writes the entry to standard output. A missing entry, a non-zero exit,
    // a crash or more than 30 seconds counts as failure; error may be null.
    static bool unzip(const QString& path, const QString& entry, QByteArray* out, QString* error)
    {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            if (error)
                *error = QStringLiteral("unzip %1 %2 failed: %3").arg(path, entry,
                    QString::fromLocal8Bit(p.readAllStandardError()));
            return false;
        }
        *out = p.readAllStandardOutput();
        return true;
    }

    // Letters give a base-26 column from 1 and digits give the row, both turned to zero-based:
    // "B3" gives (2, 1), and "AA10" gives column 1*26+1 = 27, so (9, 26). Lower-case letters are
    // upper-cased first.
    static std::pair<int, int> parseRef(const QString& ref)
    {
        int col = 0, i = 0;
        while (i < ref.size() && ref.at(i).isLetter()) {
            col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
            ++i;
        }
        return {ref.mid(i).toInt() - 1, col - 1};
    }

    // The list position is the index that cells with t="s" use; all t texts inside one si are
    // joined, so a string split into rich runs reads back whole.
    static QStringList parseSharedStrings(const QByteArray& xml)
    {
        QStringList out;
        QXmlStreamReader x(xml);
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                out << current;
                inSi = false;
            }
        }
        return out;
    }

    // font elements count only inside fonts, and xf elements only inside cellXfs, so font and
    // format entries in other style sections do not shift the indices. numFmt entries are taken
    // wherever they appear.
    static Styles parseStyles(const QByteArray& xml)
    {
        Styles st;
        QXmlStreamReader x(xml);
        bool inFonts = false, inCellXfs = false;
        XlsxCell font;
        bool inFont = false;
        while (!x.atEnd()) {
            x.readNext();
            const auto n = x.name();
            if (x.isStartElement()) {
                const auto a = x.attributes();
                if (n == QLatin1String("numFmt"))
                    st.numFormats[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
                else if (n == QLatin1String("fonts"))
                    inFonts = true;
                else if (n == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (inFonts && n == QLatin1String("font")) {
                    inFont = true;
                    font = XlsxCell();
                } else if (inFont && n == QLatin1String("b"))
                    font.bold = a.value("val") != QLatin1String("0");
                else if (inFont && n == QLatin1String("i"))
                    font.italic = a.value("val") != QLatin1String("0");
                else if (inFont && n == QLatin1String("u"))
                    font.underline = a.value("val") != QLatin1String("none");
                else if (inFont && n == QLatin1String("strike"))
                    font.strike = a.value("val") != QLatin1String("0");
                else if (inFont && n == QLatin1String("sz"))
                    font.fontSize = a.value("val").toDouble();
                else if (inFont && n == QLatin1String("name"))
                    font.fontName = a.value("val").toString();
                else if (inCellXfs && n == QLatin1String("xf"))
                    st.xfs.push_back({a.value("numFmtId").toInt(), a.value("fontId").toInt()});
            } else if (x.isEndElement()) {
                if (n == QLatin1String("fonts"))
                    inFonts = false;
                else if (n == QLatin1String("cellXfs"))
                    inCellXfs = false;
                else if (inFonts && n == QLatin1String("font")) {
                    st.fonts.push_back(font);
                    inFont = false;
                }
            }
        }
        return st;
    }
};

} // namespace cs::test
