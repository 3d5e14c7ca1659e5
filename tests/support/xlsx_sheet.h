#pragma once
// Reads the first sheet of an .xlsx back for tests, as a reader of the file would see it: the
// sheet's XML and shared strings taken out with `unzip -p`, every cell as its text, rows by their
// numbers (row 1 first, missing rows and cells empty). Header only.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <map>
#include <vector>

namespace testing_support {

inline QByteArray unzipMember(const QString& file, const QString& member) {
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
  unzip.waitForFinished(60000);
  return unzip.readAllStandardOutput();
}

// The column index (0-based) of a cell reference such as "AB12".
inline int columnOfRef(const QString& ref) {
  int column = 0;
  for (QChar c : ref) {
    if (!c.isLetter()) break;
    column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
  }
  return column - 1;
}

// Every cell as its text, or with `kinds` as its kind: "n" a number, "s" a text.
inline std::vector<QStringList> readXlsxSheet(const QString& file, bool kinds = false) {
  QStringList shared;
  {
    QXmlStreamReader xml(unzipMember(file, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
        inItem = true;
        current.clear();
      } else if (inItem && xml.isStartElement() && xml.name() == QLatin1String("t")) {
        current += xml.readElementText();
      } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
        shared << current;
        inItem = false;
      }
    }
  }
  std::map<int, std::map<int, QString>> cells;
  QXmlStreamReader xml(unzipMember(file, QStringLiteral("xl/worksheets/sheet1.xml")));
  int row = 0, column = 0;
  QString type, text;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
      row = xml.attributes().value(QLatin1String("r")).toInt();
    } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
      column = columnOfRef(xml.attributes().value(QLatin1String("r")).toString());
      type = xml.attributes().value(QLatin1String("t")).toString();
      text.clear();
    } else if (xml.isStartElement() &&
               (xml.name() == QLatin1String("t") || xml.name() == QLatin1String("v"))) {
      text += xml.readElementText();
    } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
      if (kinds) {
        cells[row][column] = type.isEmpty() || type == QLatin1String("n") ? QStringLiteral("n")
                                                                          : QStringLiteral("s");
      } else {
        cells[row][column] = type == QLatin1String("s") ? shared.value(text.toInt()) : text;
      }
    }
  }
  std::vector<QStringList> rows;
  for (const auto& [r, byColumn] : cells) {
    while (int(rows.size()) < r) rows.emplace_back();
    QStringList& out = rows[size_t(r - 1)];
    for (const auto& [c, value] : byColumn) {
      while (out.size() <= c) out << QString();
      out[c] = value;
    }
  }
  return rows;
}

}  // namespace testing_support
