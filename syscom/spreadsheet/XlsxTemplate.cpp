/*
 * Fills a copy of an xlsx template with the records of a Recordset, without a spreadsheet library.
 * The package is read as zip entries, and relationships lead from _rels/.rels to the workbook, its
 * first sheet and its styles. The sheet and styles XML are scanned for character offsets rather
 * than built into a tree. The styles part gets a thin border, the three date formats and bordered
 * copies of each cell style the filled area uses. The sheet is then rewritten by copying template
 * text between recorded offsets and emitting new rows from row 3. Output goes to a temporary file
 * beside the target, which replaces it once the zip is closed; the calculation chain is dropped
 * with its references.
 */
#include "syscom/spreadsheet/XlsxTemplate.h"

#include "syscom/input/CMdl.h"
#include "syscom/server/Recordset.h"
#include "syscom/spreadsheet/XlsxCells.h"
#include "syscom/spreadsheet/ZipArchive.h"
#include "syscom/files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>

namespace vl {

namespace {

// Rows above this one are copied from the template unchanged; records fill this row and the ones
// below.
constexpr int kFirstRow = 3;
// %1 takes the styles part's namespace prefix with its colon, or nothing, so the border matches
// the template's own markup.
const QString kBorderXml = QStringLiteral(
    "<%1border><%1left style=\"thin\"><%1color rgb=\"FF000000\"/></%1left>"
    "<%1right style=\"thin\"><%1color rgb=\"FF000000\"/></%1right>"
    "<%1top style=\"thin\"><%1color rgb=\"FF000000\"/></%1top>"
    "<%1bottom style=\"thin\"><%1color rgb=\"FF000000\"/></%1bottom><%1diagonal/></%1border>");

QString damagedTemplate()
{
    return QStringLiteral("模板文件不是有效的 Excel 工作簿。");
}

// Escapes text for element content and attribute values alike. Control characters other than tab,
// line feed and carriage return are dropped, so U+0007 simply disappears.
QString xmlText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default:
            // Control characters cannot stand in XML; tabs and line breaks can.
            if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
                out += c;
        }
    }
    return out;
}

QString prefixed(QStringView prefix)
{
    // "x" becomes "x:" and an empty prefix stays empty; every generated tag starts with this so
    // new elements use the same prefix as the template's.
    return prefix.isEmpty() ? QString() : prefix.toString() + QLatin1Char(':');
}

// ---- package parts ----------------------------------------------------------------------

struct Relationship {
    QString id;
    QString type;
    QString target;
};

// Collects Relationship elements at any depth; a missing attribute becomes an empty string.
QList<Relationship> readRelationships(const QByteArray &xml)
{
    QList<Relationship> rels;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Relationship")) {
            const auto a = reader.attributes();
            rels.append({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                         a.value(QLatin1String("Target")).toString()});
        }
    }
    return rels;
}

// A relationship target relative to the folder `base` ("xl"), as a part name ("xl/worksheets/sheet1.xml").
QString partName(const QString &base, const QString &target)
{
    // A leading slash means the package root; otherwise cleanPath resolves "..": base "xl" with
    // "../docProps/app.xml" gives "docProps/app.xml".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(base.isEmpty() ? target : base + QLatin1Char('/') + target);
}

QString relsPathOf(const QString &part)
{
    const QFileInfo info(part);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part at the root, "a.xml", gives
    // "_rels/a.xml.rels".
    const QString dir = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
    return dir + QStringLiteral("_rels/") + info.fileName() + QStringLiteral(".rels");
}

QString folderOf(const QString &part)
{
    const QString dir = QFileInfo(part).path();
    // A part at the package root has no folder; this gives "" rather than ".".
    return dir == QLatin1String(".") ? QString() : dir;
}

// Matches the first relationship whose type ends with the suffix; the pointer stays valid only
// while `rels` lives unchanged.
const Relationship *findByType(const QList<Relationship> &rels, const QString &typeSuffix)
{
    for (const auto &r : rels) {
        if (r.type.endsWith(typeSuffix))
            return &r;
    }
    return nullptr;
}

// ---- the worksheet ----------------------------------------------------------------------

struct TemplateCell {
    // Column number from 1, taken from the r attribute or counted on from the previous cell.
    int column = 0;
    // start and end are character offsets into the sheet XML around the whole <c> element, so the
    // cell can be copied unchanged.
    qsizetype start = 0;
    qsizetype end = 0;
    // The template's style index from the s attribute, or -1 when the cell has none.
    int style = -1;
};

// Number from the r attribute, or the previous row's number + 1 when r is missing.
struct TemplateRow {
    int number = 0;
    // start..startTagEnd spans the start tag alone and start..end the whole row; a self-closing
    // row has no separate end tag.
    qsizetype start = 0;
    qsizetype startTagEnd = 0;
    qsizetype end = 0;
    bool selfClosing = false;
    QList<TemplateCell> cells;
};

// Each offset stays -1 when the element was not found; the dimension's columns and rows come from
// the last cell of its ref.
struct SheetLayout {
    QString prefix;
    qsizetype dimensionStart = -1, dimensionEnd = -1;
    int dimensionColumns = 0, dimensionRows = 0;
    qsizetype sheetDataStart = -1, sheetDataTagEnd = -1, sheetDataEndStart = -1, sheetDataEnd = -1;
    bool sheetDataSelfClosing = false;
    QList<TemplateRow> rows;
};

// Column and row of a cell reference such as "AB12".
bool parseCellRef(QStringView ref, int &column, int &row)
{
    // Letters make the column in base 26 and the digits the row: "AB12" gives column 1*26+2 = 28,
    // row 12. A reference with letters only, "AB", is accepted with row 0; one without letters,
    // "12", is refused.
    column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    return column > 0 && (ok || i == ref.size());
}

bool scanSheet(const QString &xml, SheetLayout &sheet)
{
    QXmlStreamReader reader(xml);
    // Offsets are taken before and after each token. The reader counts QChars of the QString
    // input, so they index `xml` directly. A self-closing element yields its end token with no
    // characters, which makes tokenStart equal tokenEnd.
    qsizetype tokenStart = 0;
    TemplateRow *row = nullptr;
    int lastRow = 0;
    while (!reader.atEnd()) {
        tokenStart = reader.characterOffset();
        reader.readNext();
        const qsizetype tokenEnd = reader.characterOffset();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            // Only a dimension before sheetData counts; its end offset is set from the end token.
            if (name == QLatin1String("dimension") && sheet.sheetDataStart < 0) {
                sheet.dimensionStart = tokenStart;
                const QStringView ref = reader.attributes().value(QLatin1String("ref"));
                const QStringView last = ref.mid(ref.indexOf(u':') + 1);
                int c = 0, r = 0;
                if (parseCellRef(last, c, r)) {
                    sheet.dimensionColumns = c;
                    sheet.dimensionRows = r;
                }
            } else if (name == QLatin1String("sheetData")) {
                sheet.prefix = reader.prefix().toString();
                sheet.sheetDataStart = tokenStart;
                sheet.sheetDataTagEnd = tokenEnd;
            } else if (name == QLatin1String("row") && sheet.sheetDataStart >= 0) {
                TemplateRow r;
                bool ok = false;
                r.number = reader.attributes().value(QLatin1String("r")).toInt(&ok);
                if (!ok)
                    r.number = lastRow + 1;
                lastRow = r.number;
                r.start = tokenStart;
                r.startTagEnd = tokenEnd;
                sheet.rows.append(r);
                row = &sheet.rows.last();
            } else if (name == QLatin1String("c") && row) {
                TemplateCell cell;
                int c = 0, r = 0;
                // A cell without a usable r attribute takes the column after the previous cell's,
                // or column 1.
                if (parseCellRef(reader.attributes().value(QLatin1String("r")), c, r))
                    cell.column = c;
                else
                    cell.column = row->cells.isEmpty() ? 1 : row->cells.last().column + 1;
                bool ok = false;
                const int s = reader.attributes().value(QLatin1String("s")).toInt(&ok);
                cell.style = ok ? s : -1;
                cell.start = tokenStart;
                row->cells.append(cell);
            }
        } else if (reader.isEndElement()) {
            const QStringView name = reader.name();
            if (name == QLatin1String("dimension") && sheet.dimensionStart >= 0 && sheet.dimensionEnd < 0) {
                sheet.dimensionEnd = tokenEnd;
            } else if (name == QLatin1String("sheetData")) {
                sheet.sheetDataEndStart = tokenStart;
                sheet.sheetDataEnd = tokenEnd;
                // For <sheetData/> the end token is empty, which the writer uses to open the tag
                // and add the closing one itself.
                sheet.sheetDataSelfClosing = tokenStart == tokenEnd;
            } else if (name == QLatin1String("row") && row) {
                row->end = tokenEnd;
                row->selfClosing = tokenStart == tokenEnd;
                row = nullptr;
            } else if (name == QLatin1String("c") && row && !row->cells.isEmpty()) {
                row->cells.last().end = tokenEnd;
            }
        }
    }
    // A layout is usable only with sheetData found from start to end and no XML error.
    return !reader.hasError() && sheet.sheetDataStart >= 0 && sheet.sheetDataEnd >= 0;
}

// ---- styles -----------------------------------------------------------------------------

struct StylesLayout {
    QString prefix;
    qsizetype styleSheetTagEnd = -1;
    qsizetype numFmtsTagStart = -1, numFmtsTagEnd = -1, numFmtsEndStart = -1;
    int maxNumFmtId = 0;
    int numFmtCount = 0;
    qsizetype bordersTagStart = -1, bordersTagEnd = -1, bordersEndStart = -1;
    int borderCount = 0;
    qsizetype cellXfsTagStart = -1, cellXfsTagEnd = -1, cellXfsEndStart = -1;
    QList<QPair<qsizetype, qsizetype>> xfs;  // spans of cellXfs' xf elements
};

// Depth tracking keeps the counts to the direct children of the root: numFmt, border and xf count
// only one level inside numFmts, borders and cellXfs, so an xf in cellStyleXfs or a border inside
// dxfs is not taken.
bool scanStyles(const QString &xml, StylesLayout &styles)
{
    QXmlStreamReader reader(xml);
    int depthInBorders = -1, depthInXfs = -1, depthInNumFmts = -1, depth = 0;
    qsizetype xfStart = -1;
    while (!reader.atEnd()) {
        const qsizetype tokenStart = reader.characterOffset();
        reader.readNext();
        const qsizetype tokenEnd = reader.characterOffset();
        if (reader.isStartElement()) {
            ++depth;
            const QStringView name = reader.name();
            // Depth 1 is the root element, whose prefix the new elements reuse and after whose
            // start tag new numFmts go.
            if (depth == 1) {
                styles.prefix = reader.prefix().toString();
                styles.styleSheetTagEnd = tokenEnd;
            } else if (name == QLatin1String("numFmts") && depth == 2) {
                styles.numFmtsTagStart = tokenStart;
                styles.numFmtsTagEnd = tokenEnd;
                depthInNumFmts = depth;
            } else if (name == QLatin1String("numFmt") && depth == depthInNumFmts + 1) {
                ++styles.numFmtCount;
                // The largest numFmtId in the template; an id that is no number counts as 0.
                styles.maxNumFmtId = qMax(styles.maxNumFmtId, reader.attributes().value(QLatin1String("numFmtId")).toInt());
            } else if (name == QLatin1String("borders") && depth == 2) {
                styles.bordersTagStart = tokenStart;
                styles.bordersTagEnd = tokenEnd;
                depthInBorders = depth;
            } else if (name == QLatin1String("border") && depth == depthInBorders + 1) {
                ++styles.borderCount;
            } else if (name == QLatin1String("cellXfs") && depth == 2) {
                styles.cellXfsTagStart = tokenStart;
                styles.cellXfsTagEnd = tokenEnd;
                depthInXfs = depth;
            } else if (name == QLatin1String("xf") && depth == depthInXfs + 1) {
                xfStart = tokenStart;
            }
        } else if (reader.isEndElement()) {
            const QStringView name = reader.name();
            if (name == QLatin1String("numFmts") && depth == depthInNumFmts) {
                styles.numFmtsEndStart = tokenStart;
                depthInNumFmts = -1;
            } else if (name == QLatin1String("borders") && depth == depthInBorders) {
                styles.bordersEndStart = tokenStart;
                depthInBorders = -1;
            } else if (name == QLatin1String("cellXfs") && depth == depthInXfs) {
                styles.cellXfsEndStart = tokenStart;
                depthInXfs = -1;
            } else if (name == QLatin1String("xf") && depth == depthInXfs + 1 && xfStart >= 0) {
                styles.xfs.append({xfStart, tokenEnd});
                xfStart = -1;
            }
            --depth;
        }
    }
    // The styles part is usable only with a closed cellXfs holding at least one xf.
    return !reader.hasError() && styles.styleSheetTagEnd >= 0 && styles.cellXfsTagStart >= 0
        && styles.cellXfsEndStart >= 0 && !styles.xfs.isEmpty();
}

// An element's start tag with the attribute set (added when missing).
QString withAttribute(QString element, const QString &name, const QString &value)
{
    // Edits the start tag only, up to the first '>'. The leading \s keeps a name from matching the
    // tail of a longer attribute name. With borderId 2, <xf numFmtId="0"/> becomes <xf
    // numFmtId="0" borderId="2"/>.
    const qsizetype tagEnd = element.indexOf(u'>');
    QString tag = element.left(tagEnd + 1);
    const QRegularExpression attr(QStringLiteral("\\s%1=\"[^\"]*\"").arg(name));
    const QString replacement = QStringLiteral(" %1=\"%2\"").arg(name, value);
    if (attr.match(tag).hasMatch()) {
        tag.replace(attr, replacement);
    } else {
        const qsizetype insertAt = tag.endsWith(QLatin1String("/>")) ? tag.size() - 2 : tag.size() - 1;
        tag.insert(insertAt, replacement);
    }
    return tag + element.mid(tagEnd + 1);
}

QString withCount(const QString &startTag, int count)
{
    return withAttribute(startTag, QStringLiteral("count"), QString::number(count));
}


// A start tag written <x .../> as <x ...>.
QString opened(const QString &tag)
{
    // Lets children go into an element written as empty, the closing tag being added by the
    // caller.
    return tag.endsWith(QLatin1String("/>")) ? tag.left(tag.size() - 2) + QLatin1Char('>') : tag;
}

// The styles a filled cell can take: its template style with a thin black border, and the same
// with each date format.
constexpr std::array<xlsx::DateKind, 4> kCellKinds{xlsx::DateKind::None, xlsx::DateKind::Date,
                                                   xlsx::DateKind::DateTime, xlsx::DateKind::Time};

// The base style goes in the high bits and the kind in the low 8: base 5 with DateTime (2) gives
// 5<<8|2 = 1282.
quint64 styleKey(int base, xlsx::DateKind kind) { return (quint64(quint32(base)) << 8) | quint64(kind); }

// The styles part with a thin black border, the date formats and, for each base style and
// kind of cell, a copy of the base style with the border (and the format). `bordered` maps
// styleKey(base, kind) to the copy's index.
bool addCellStyles(const QString &xml, const QList<int> &baseStyles, QString &out, QHash<quint64, int> &bordered)
{
    StylesLayout styles;
    if (!scanStyles(xml, styles))
        return false;
    const QString p = prefixed(styles.prefix);
    // Each edit is recorded against the offsets of the untouched XML and applied only at the end.
    struct Edit {
        qsizetype at;
        qsizetype remove;
        QString insert;
    };
    QList<Edit> edits;
    auto replaceSpan = [&](qsizetype from, qsizetype to, const QString &text) { edits.append({from, to - from, text}); };

    // The date formats, numbered after the template's own.
    const int firstFormat = qMax(styles.maxNumFmtId, 163) + 1;
    QHash<int, int> formatId;  // DateKind -> numFmtId
    QString formats;
    // Starts at 1 to skip DateKind::None, which has no number format.
    for (qsizetype i = 1; i < qsizetype(kCellKinds.size()); ++i) {
        const int id = firstFormat + int(i) - 1;
        formatId.insert(int(kCellKinds[i]), id);
        formats += QStringLiteral("<%1numFmt numFmtId=\"%2\" formatCode=\"%3\"/>")
                       .arg(p).arg(id).arg(QLatin1String(xlsx::FormatOf(kCellKinds[i])));
    }
    // The template's count plus the three date formats.
    const int formatCount = styles.numFmtCount + int(kCellKinds.size()) - 1;
    // Without numFmts the element goes right after the root's start tag.
    if (styles.numFmtsTagStart < 0) {
        edits.append({styles.styleSheetTagEnd, 0,
                      QStringLiteral("<%1numFmts count=\"%2\">").arg(p).arg(formatCount) + formats
                          + QStringLiteral("</%1numFmts>").arg(p)});
    } else {
        const QString tag = xml.mid(styles.numFmtsTagStart, styles.numFmtsTagEnd - styles.numFmtsTagStart);
        // For <numFmts/> the end token is empty at the tag's end, so the tag is opened, the
        // formats added and the element closed.
        if (styles.numFmtsEndStart == styles.numFmtsTagEnd) {  // <numFmts/>
            replaceSpan(styles.numFmtsTagStart, styles.numFmtsTagEnd,
                        withCount(opened(tag), formatCount) + formats + QStringLiteral("</%1numFmts>").arg(p));
        } else {
            replaceSpan(styles.numFmtsTagStart, styles.numFmtsTagEnd, withCount(tag, formatCount));
            edits.append({styles.numFmtsEndStart, 0, formats});
        }
    }

    // The border, after the template's own.
    const QString border = kBorderXml.arg(p);
    // The new border goes after the existing ones: with 3 borders it gets index 3 and the count
    // becomes 4.
    int borderId = styles.borderCount;
    if (styles.bordersTagStart < 0) {
        borderId = 0;
        // Without a borders element, one holding only the new border, as index 0, goes just before
        // cellXfs.
        edits.append({styles.cellXfsTagStart, 0,
                      QStringLiteral("<%1borders count=\"1\">").arg(p) + border + QStringLiteral("</%1borders>").arg(p)});
    } else {
        const QString tag = xml.mid(styles.bordersTagStart, styles.bordersTagEnd - styles.bordersTagStart);
        if (styles.bordersEndStart == styles.bordersTagEnd) {  // <borders/>
            replaceSpan(styles.bordersTagStart, styles.bordersTagEnd,
                        withCount(opened(tag), borderId + 1) + border + QStringLiteral("</%1borders>").arg(p));
        } else {
            replaceSpan(styles.bordersTagStart, styles.bordersTagEnd, withCount(tag, borderId + 1));
            edits.append({styles.bordersEndStart, 0, border});
        }
    }

    // The copies of the base styles.
    QString xfs;
    // The copies are numbered after the template's xf elements: with 10 existing, the first copy
    // is index 10.
    int next = int(styles.xfs.size());
    for (int base : baseStyles) {
        // A base index outside the template's xf list falls back to xf 0.
        const auto span = styles.xfs.value(base >= 0 && base < styles.xfs.size() ? base : 0);
        const QString baseXf = xml.mid(span.first, span.second - span.first);
        // Four copies per base, one per kind: bases 0 and 5 with 10 existing xfs get indices 10 to
        // 13 and 14 to 17.
        for (const xlsx::DateKind kind : kCellKinds) {
            QString xf = withAttribute(baseXf, QStringLiteral("borderId"), QString::number(borderId));
            xf = withAttribute(xf, QStringLiteral("applyBorder"), QStringLiteral("1"));
            if (kind != xlsx::DateKind::None) {
                xf = withAttribute(xf, QStringLiteral("numFmtId"), QString::number(formatId.value(int(kind))));
                xf = withAttribute(xf, QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
            }
            xfs += xf;
            bordered.insert(styleKey(base, kind), next++);
        }
    }
    const QString xfsTag = xml.mid(styles.cellXfsTagStart, styles.cellXfsTagEnd - styles.cellXfsTagStart);
    // The count becomes the total: the template's xfs plus four per base.
    replaceSpan(styles.cellXfsTagStart, styles.cellXfsTagEnd, withCount(xfsTag, next));
    edits.append({styles.cellXfsEndStart, 0, xfs});

    // Applied from the end, so the positions of the earlier edits stay right.
    // At one position a replacement goes first, so what is inserted there stays before it.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit &a, const Edit &b) { return a.at > b.at || (a.at == b.at && a.remove > b.remove); });
    out = xml;
    for (const Edit &e : std::as_const(edits))
        out.replace(e.at, e.remove, e.insert);
    return true;
}

// ---- records to rows --------------------------------------------------------------------

bool isNumericType(int type)
{
    switch (type) {
    case FieldTypes::SmallInt:
    case FieldTypes::Integer:
    case FieldTypes::Single:
    case FieldTypes::Double:
    case FieldTypes::Currency:
    case FieldTypes::Numeric:
        return true;
    default:
        return false;
    }
}

QString numberText(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integers are written exactly through qlonglong.
        return QString::number(v.toLongLong());
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // 17 significant digits give back the same double; a value that is no number or not finite
        // gives "", and the caller writes it as text.
        return ok && qIsFinite(d) ? QString::number(d, 'g', 17) : QString();
    }
    }
}

// Buffers the sheet as UTF-16 and hands it to the zip entry as UTF-8 in chunks, so the sheet is
// never in memory whole. append() flushes once the buffer passes 256K characters, and the sheet
// writer returns the result of the final flush().
class RowWriter
{
public:
    RowWriter(ZipWriter &zip, const QString &prefix) : m_zip(zip), m_p(prefixed(prefix)) {}

    void append(QStringView text)
    {
        m_buffer += text;
        if (m_buffer.size() > 256 * 1024)
            flush();
    }
    bool flush()
    {
        const bool ok = m_zip.write(m_buffer.toUtf8());
        m_buffer.clear();
        return ok;
    }
    const QString &p() const { return m_p; }

private:
    ZipWriter &m_zip;
    QString m_p;
    QString m_buffer;
};

QString cellXml(const QString &p, const QString &ref, int style, const QString &number, const QString &text)
{
    // Every generated cell carries a reference and a style index.
    const QString head = QStringLiteral("<%1c r=\"%2\" s=\"%3\"").arg(p, ref).arg(style);
    // A number goes in a <v> element with no type, a number cell.
    if (!number.isEmpty())
        return head + QStringLiteral("><%1v>%2</%1v></%1c>").arg(p, number);
    // Neither number nor text gives an empty cell that only carries the style, and so the border.
    if (text.isEmpty())
        return head + QStringLiteral("/>");
    // Leading or trailing white space gets xml:space="preserve" so it is kept; the text is written
    // as an inline string, not through the shared strings part.
    const bool keepBlanks = text.front().isSpace() || text.back().isSpace();
    return head
        + QStringLiteral(" t=\"inlineStr\"><%1is><%1t%2>%3</%1t></%1is></%1c>")
              .arg(p, keepBlanks ? QStringLiteral(" xml:space=\"preserve\"") : QString(), xmlText(text));
}

}  // namespace

QString XlsxColumnName(int column)
{
    QString name;
    // Base 26 without a zero digit: 28 gives rem 1 ("B"), then 1 gives rem 0 ("A"), so "AB"; 26
    // gives "Z"; zero or less gives "".
    while (column > 0) {
        const int rem = (column - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        column = (column - 1) / 26;
    }
    return name;
}

// Fills from the recordset's current record and leaves it at EOF. Returns the number of records
// written, 0 for none, or -1 with `error`. Early returns leave the target untouched.
int FillXlsxTemplate(const QString &templatePath, const QString &targetPath, Recordset &rec, QString &error,
                     qint64 *cutCells)
{
    if (cutCells)
        *cutCells = 0;
    QList<ZipEntry> entries;
    if (!ReadZipEntries(templatePath, entries, error))
        return -1;
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < entries.size(); ++i)
        index.insert(entries[i].name, i);
    // Pointers into `entries`, which stays unchanged from here on.
    auto part = [&](const QString &name) -> const QByteArray * {
        const auto it = index.constFind(name);
        return it == index.cend() ? nullptr : &entries[*it].data;
    };

    // The package: workbook, its first worksheet and its styles.
    const QByteArray *rootRels = part(QStringLiteral("_rels/.rels"));
    const QList<Relationship> rootRelationships = rootRels ? readRelationships(*rootRels) : QList<Relationship>();
    // Root relationship of the type ending in /officeDocument; a package without one is refused as
    // damaged.
    const Relationship *office = findByType(rootRelationships, QStringLiteral("/officeDocument"));
    if (!office) {
        error = damagedTemplate();
        return -1;
    }
    const QString workbookPath = partName(QString(), office->target);
    const QString workbookRelsPath = relsPathOf(workbookPath);
    const QByteArray *workbook = part(workbookPath);
    const QByteArray *workbookRels = part(workbookRelsPath);
    if (!workbook || !workbookRels) {
        error = damagedTemplate();
        return -1;
    }
    const QList<Relationship> rels = readRelationships(*workbookRels);
    QString firstSheetId;
    {
        QXmlStreamReader reader(*workbook);
        // Stops at the first sheet element in document order. Its relationship id is found by
        // namespace URI, not by prefix, so any prefix the workbook uses works.
        while (!reader.atEnd() && firstSheetId.isEmpty()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("sheet")) {
                for (const auto &a : reader.attributes()) {
                    if (a.name() == QLatin1String("id")
                        && a.namespaceUri() == QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships"))
                        firstSheetId = a.value().toString();
                }
            }
        }
    }
    QString sheetPath, stylesPath, calcChainPath;
    // The sheet by the id just found, the styles and the calculation chain by type, all resolved
    // against the workbook's folder.
    for (const auto &r : rels) {
        if (r.id == firstSheetId)
            sheetPath = partName(folderOf(workbookPath), r.target);
        if (r.type.endsWith(QLatin1String("/styles")))
            stylesPath = partName(folderOf(workbookPath), r.target);
        if (r.type.endsWith(QLatin1String("/calcChain")))
            calcChainPath = partName(folderOf(workbookPath), r.target);
    }
    const QByteArray *sheetBytes = part(sheetPath);
    const QByteArray *stylesBytes = part(stylesPath);
    if (sheetPath.isEmpty() || !sheetBytes || !stylesBytes) {
        error = damagedTemplate();
        return -1;
    }
    const QString sheetXml = QString::fromUtf8(*sheetBytes);
    SheetLayout sheet;
    if (!scanSheet(sheetXml, sheet)) {
        error = damagedTemplate();
        return -1;
    }

    // Which template style each filled cell builds on: its own, or its column's in row 3.
    const int fields = rec.FieldCount();
    const int columns = fields + 1;
    // The count of records from the current one; it feeds only the dimension's last row and the
    // choice of template rows whose styles are needed. The rows written follow isEOF().
    const int records = rec.isEOF() ? 0 : rec.RecordCount() - qMax(0, rec.AbsolutePosition());
    const int lastRow = kFirstRow + records - 1;
    QMap<int, const TemplateRow *> rowsByNumber;
    for (const TemplateRow &r : sheet.rows)
        rowsByNumber.insert(r.number, &r);
    // Indexed by column from 1 up to the last filled column; a column without a styled cell in row
    // 3 takes style 0.
    QList<int> rowThreeStyle(columns + 1, 0);
    if (const TemplateRow *three = rowsByNumber.value(kFirstRow)) {
        for (const TemplateCell &c : three->cells) {
            if (c.column >= 1 && c.column <= columns && c.style >= 0)
                rowThreeStyle[c.column] = c.style;
        }
    }
    // Every base style a filled cell may need: each column's row-3 style, including 0, and the
    // styles of template cells in rows 3 to lastRow.
    QSet<int> baseSet(rowThreeStyle.cbegin(), rowThreeStyle.cend());
    for (auto it = rowsByNumber.lowerBound(kFirstRow); it != rowsByNumber.cend() && it.key() <= lastRow; ++it) {
        for (const TemplateCell &c : it.value()->cells) {
            if (c.column >= 1 && c.column <= columns && c.style >= 0)
                baseSet.insert(c.style);
        }
    }
    QList<int> baseStyles(baseSet.cbegin(), baseSet.cend());
    std::sort(baseStyles.begin(), baseStyles.end());
    QString stylesXml;
    QHash<quint64, int> bordered;
    if (!addCellStyles(QString::fromUtf8(*stylesBytes), baseStyles, stylesXml, bordered)) {
        error = damagedTemplate();
        return -1;
    }

    // The new file is written beside the target and replaces it only when complete.
    const QFileInfo targetInfo(targetPath);
    // A hidden name in the target's own folder, so the final rename stays within one file system.
    QTemporaryFile temp(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        error = QStringLiteral("无法写文件“%1”：%2").arg(QDir::toNativeSeparators(targetPath), temp.errorString());
        return -1;
    }
    // Closed so ZipWriter can open the file by name; until auto-removal is switched off, every
    // failure return deletes it.
    temp.close();
    ZipWriter zip(temp.fileName());

    int written = 0;
    qint64 cutCount = 0;
    auto writeSheet = [&]() -> bool {
        RowWriter out(zip, sheet.prefix);
        const QString &p = out.p();
        // Up to the rows, with the used range grown to the filled cells.
        qsizetype pos = 0;
        // The dimension grows to both the template's range and the filled one: a template at
        // A1:F2, three fields (columns A to D) and five records (rows 3 to 7) give A1:F7.
        if (sheet.dimensionStart >= 0 && sheet.dimensionEnd > sheet.dimensionStart) {
            out.append(QStringView(sheetXml).mid(0, sheet.dimensionStart));
            const int c = qMax(sheet.dimensionColumns, columns);
            const int r = qMax(sheet.dimensionRows, records > 0 ? lastRow : 1);
            out.append(QStringLiteral("<%1dimension ref=\"A1:%2%3\"/>").arg(p, XlsxColumnName(c)).arg(r));
            pos = sheet.dimensionEnd;
        }
        // <sheetData/> is opened into <sheetData> so rows can go inside; the closing tag is
        // written after the rows.
        if (sheet.sheetDataSelfClosing) {
            out.append(QStringView(sheetXml).mid(pos, sheet.sheetDataStart - pos));
            const QString tag = sheetXml.mid(sheet.sheetDataStart, sheet.sheetDataTagEnd - sheet.sheetDataStart);
            out.append(tag.left(tag.lastIndexOf(QLatin1Char('/'))) + QLatin1Char('>'));
        } else {
            out.append(QStringView(sheetXml).mid(pos, sheet.sheetDataTagEnd - pos));
        }

        qsizetype rowIndex = 0;
        auto copyRow = [&](const TemplateRow &r) { out.append(QStringView(sheetXml).mid(r.start, r.end - r.start)); };
        // Rows above row 3 are copied unchanged.
        while (rowIndex < sheet.rows.size() && sheet.rows[rowIndex].number < kFirstRow)
            copyRow(sheet.rows[rowIndex++]);

        QList<int> types;
        for (int k = 0; k < fields; ++k)
            types << rec.FieldType(k);
        // `number` is both the running number in column A and the record's place: the first record
        // goes to row 3.
        for (int number = 1; !rec.isEOF(); ++number, rec.MoveNext()) {
            const int r = kFirstRow + number - 1;
            // Template rows in the sheet before the row now written are copied unchanged.
            while (rowIndex < sheet.rows.size() && sheet.rows[rowIndex].number < r)
                copyRow(sheet.rows[rowIndex++]);
            // A template row with the same number is replaced: its start tag stays, its cells give
            // their styles, and its cells past the filled columns are kept.
            const TemplateRow *tpl = rowIndex < sheet.rows.size() && sheet.rows[rowIndex].number == r
                ? &sheet.rows[rowIndex++]
                : nullptr;
            QHash<int, int> tplStyle;
            if (tpl) {
                QString tag = sheetXml.mid(tpl->start, tpl->startTagEnd - tpl->start);
                // The spans attribute comes out because it would no longer match the row's cells.
                tag.remove(QRegularExpression(QStringLiteral("\\sspans=\"[^\"]*\"")));
                if (tpl->selfClosing)
                    tag = tag.left(tag.lastIndexOf(QLatin1Char('/'))) + QLatin1Char('>');
                out.append(tag);
                for (const TemplateCell &c : tpl->cells)
                    tplStyle.insert(c.column, c.style);
            } else {
                out.append(QStringLiteral("<%1row r=\"%2\">").arg(p).arg(r));
            }
            const QString rowText = QString::number(r);
            auto styleOf = [&](int column, xlsx::DateKind kind) {
                const int own = tplStyle.value(column, -1);
                // The cell's own template style wins, then its column's row-3 style; the bordered
                // copy for the date kind is taken. Both bases are in baseStyles, so the copy was
                // made for them.
                return bordered.value(styleKey(own >= 0 ? own : rowThreeStyle[column], kind));
            };
            // Column A holds the running number as a number cell.
            out.append(cellXml(p, QStringLiteral("A") + rowText, styleOf(1, xlsx::DateKind::None), QString::number(number),
                               QString()));
            for (int k = 0; k < fields; ++k) {
                const int column = k + 2;
                const QVariant v = rec.Value(k);
                // Dates are real date cells; a date the spreadsheet cannot show stays text.
                xlsx::DateKind kind = xlsx::DateKindOf(v);
                // A date that has a serial becomes a date cell; one the spreadsheet cannot show
                // falls back to kind None and text.
                const std::optional<double> serial = xlsx::DateSerial(v);
                if (!serial)
                    kind = xlsx::DateKind::None;
                QString number;
                if (serial)
                    number = QString::number(*serial, 'g', 17);
                else if (!v.isNull() && isNumericType(types[k]))
                    number = numberText(v);
                bool cut = false;
                // Text only when there is no number: the trimmed display text, cut to the cell
                // limit.
                const QString text =
                    number.isEmpty() ? xlsx::CellText(TrimSpaces(ValueText(v)).toString(), cut) : QString();
                if (cut)
                    ++cutCount;
                out.append(cellXml(p, XlsxColumnName(column) + rowText, styleOf(column, kind), number, text));
            }
            // The template's own cells right of the filled ones stay.
            if (tpl) {
                // Template cells in filled columns are dropped, those right of them copied
                // unchanged.
                for (const TemplateCell &c : tpl->cells) {
                    if (c.column > columns)
                        out.append(QStringView(sheetXml).mid(c.start, c.end - c.start));
                }
            }
            out.append(QStringLiteral("</%1row>").arg(p));
            // After the loop this holds the last running number, the count of records written.
            written = number;
        }
        // Template rows below the filled ones follow unchanged.
        while (rowIndex < sheet.rows.size())
            copyRow(sheet.rows[rowIndex++]);
        if (sheet.sheetDataSelfClosing) {
            out.append(QStringLiteral("</%1sheetData>").arg(p));
            out.append(QStringView(sheetXml).mid(sheet.sheetDataEnd));
        } else {
            out.append(QStringView(sheetXml).mid(sheet.sheetDataEndStart));
        }
        return out.flush();
    };

    // Every entry is copied in its original order, except that the sheet is written anew through
    // writeSheet, the styles part is replaced and the calculation chain is left out.
    for (const ZipEntry &entry : std::as_const(entries)) {
        // The calculation chain is a cache Excel rebuilds; with formulas overwritten it would be wrong.
        if (!calcChainPath.isEmpty() && entry.name == calcChainPath)
            continue;
        QByteArray data = entry.data;
        // The references to the dropped calculation chain come out of the workbook relationships
        // and the content types.
        if (!calcChainPath.isEmpty() && entry.name == workbookRelsPath) {
            data = QString::fromUtf8(data)
                       .remove(QRegularExpression(QStringLiteral("<Relationship [^>]*calcChain[^>]*/>")))
                       .toUtf8();
        } else if (!calcChainPath.isEmpty() && entry.name == QLatin1String("[Content_Types].xml")) {
            data = QString::fromUtf8(data)
                       .remove(QRegularExpression(QStringLiteral("<Override [^>]*calcChain[^>]*/>")))
                       .toUtf8();
        } else if (entry.name == stylesPath) {
            data = stylesXml.toUtf8();
        }
        // A failed entry stops the copy; the error then surfaces from close().
        if (!zip.beginEntry(entry.name))
            break;
        const bool ok = entry.name == sheetPath ? writeSheet() : zip.write(data);
        if (!ok || !zip.endEntry())
            break;
    }
    // On this failure and the two below, the temporary file goes away with `temp`, and the target
    // is untouched unless it was already removed.
    if (!zip.close()) {
        error = zip.errorText();
        return -1;
    }
    // Replace the target in one step.
    if (QFileInfo::exists(targetPath) && !QFile::remove(targetPath)) {
        error = QStringLiteral("无法替换文件“%1”。").arg(QDir::toNativeSeparators(targetPath));
        return -1;
    }
    if (!QFile::rename(temp.fileName(), targetPath)) {
        error = QStringLiteral("无法写文件“%1”。").arg(QDir::toNativeSeparators(targetPath));
        return -1;
    }
    // The file now goes by the target's name; auto-removal is switched off so `temp` does not try
    // to delete it.
    temp.setAutoRemove(false);
    // A workbook of customer data is its owner's alone.
    vl::MakeFilePrivate(targetPath);
    // Set only on success, so a failure keeps the zero from the start.
    if (cutCells)
        *cutCells = cutCount;
    return written;
}

}  // namespace vl
