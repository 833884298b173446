// Builds the country table from the hand-kept row list, Debian's iso-codes and ICU's display
// names. Run by hand (target veyrun_phone_country_table); the output is committed.
//   gen_country_table <input.json> <iso-codes json folder> <output.json>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <unicode/uloc.h>

#include <array>
#include <cstdio>
#include <optional>

namespace {

// Writes one JSON object per input row, in input order, joining the row's dial code with ISO codes
// and with names in 19 languages. `main` loads the inputs, merges both ISO lists into one lookup
// by alpha-2 code, then settles each row's English name and its translations. The rows are
// collected as text and written at the end. `LanguageKey` pairs the key written to the table with
// the locale ICU is asked for, which can differ: "zh_TW" takes its names from "zh_Hant".
struct LanguageKey {
  const char* key;
  const char* icuLocale;
};

// The keys in the table's order and the ICU locale each one reads.
constexpr std::array<LanguageKey, 19> languageKeys{{
    {"sk", "sk"},       {"se", "se"},           {"pl", "pl"},           {"no", "no"},
    {"ja", "ja"},       {"it", "it"},           {"zh", "zh"},           {"nl", "nl"},
    {"de", "de"},       {"fr", "fr"},           {"es", "es"},           {"en", "en"},
    {"pt_BR", "pt_BR"}, {"sr-Cyrl", "sr_Cyrl"}, {"sr-Latn", "sr_Latn"}, {"zh_TW", "zh_Hant"},
    {"tr", "tr"},       {"ro", "ro"},           {"ar", "ar"},
}};

// What the ISO lists give for one alpha-2 code; `numeric` is already without leading zeros.
struct IsoEntry {
  QString alpha3;
  QString numeric;
  QString name;
};

// Gives nothing for a file that cannot be opened, for malformed JSON and for JSON whose top level
// is not an object.
std::optional<QJsonObject> readObject(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

QString withoutLeadingZeros(const QString& numeric) {
  // Read as a decimal number, so "008" becomes "8"; text that is not a number becomes "0".
  return QString::number(numeric.toInt());
}

void addIsoEntries(const QJsonArray& entries, QHash<QString, IsoEntry>& into) {
  for (const QJsonValue& value : entries) {
    const QJsonObject entry = value.toObject();
    const QString alpha2 = entry.value("alpha_2").toString();
    // The first entry for a code wins, so the order of the calls decides which list has
    // precedence.
    if (alpha2.isEmpty() || into.contains(alpha2)) continue;
    into.insert(alpha2, {entry.value("alpha_3").toString(),
                         withoutLeadingZeros(entry.value("numeric").toString()),
                         entry.value("name").toString()});
  }
}

QString icuCountryName(const QString& alpha2, const char* icuLocale) {
  // "und" stands for an undetermined language, leaving just the region to be named: "und_DE" asked
  // for in "fr" gives "Allemagne".
  const QByteArray locale = "und_" + alpha2.toLatin1();
  std::array<UChar, 256> buffer{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      uloc_getDisplayCountry(locale.constData(), icuLocale, buffer.data(), buffer.size(), &status);
  // A name longer than the buffer is a failure in ICU's terms and ends up here too; the caller
  // then uses the English name.
  if (U_FAILURE(status) || length <= 0) return {};
  return QString(reinterpret_cast<const QChar*>(buffer.data()), length);
}

// QJsonDocument sorts keys; the table keeps its documented key order, so it is written by hand.
QString quoted(const QString& text) {
  // The text is wrapped in an array to get Qt's JSON escaping, then the two brackets are cut off,
  // leaving the quoted string.
  const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString field(const char* key, const QString& value) {
  // Only the value is escaped, so `key` must be plain text that needs none.
  return QStringLiteral("\"%1\": %2").arg(QLatin1String(key), quoted(value));
}

int fail(const char* message) {
  std::fprintf(stderr, "gen_country_table: %s\n", message);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) return fail("usage: gen_country_table <input.json> <iso-codes dir> <output.json>");
  const std::optional<QJsonObject> input = readObject(QString::fromLocal8Bit(argv[1]));
  const QString isoDir = QString::fromLocal8Bit(argv[2]);
  const std::optional<QJsonObject> iso1 = readObject(isoDir + "/iso_3166-1.json");
  const std::optional<QJsonObject> iso3 = readObject(isoDir + "/iso_3166-3.json");
  if (!input || !iso1 || !iso3) return fail("cannot read an input file");

  QHash<QString, IsoEntry> iso;
  // The 3166-1 list goes in first, so a 3166-3 entry is used only for codes the first list lacks.
  addIsoEntries(iso1->value("3166-1").toArray(), iso);
  addIsoEntries(iso3->value("3166-3").toArray(), iso);

  const QJsonObject shortNames = input->value("en_short_names").toObject();
  const QJsonObject isoShortNames = input->value("iso_short_names").toObject();
  const QJsonArray hereOnly = input->value("translated_here_only").toArray();
  const QJsonObject fixedTranslations = input->value("translations").toObject();

  QStringList rows;
  for (const QJsonValue& rowValue : input->value("rows").toArray()) {
    const QJsonObject row = rowValue.toObject();
    const QString alpha2 = row.value("alpha_2_code").toString();
    const auto entry = iso.constFind(alpha2);
    if (entry == iso.cend()) return fail(qPrintable("no ISO entry for " + alpha2));
    // The input's own short name comes first, then its ISO short name, then the name from the ISO
    // list.
    const QString name = shortNames.contains(alpha2)      ? shortNames.value(alpha2).toString()
                         : isoShortNames.contains(alpha2) ? isoShortNames.value(alpha2).toString()
                                                          : entry->name;
    // Codes in `translated_here_only` skip ICU, so each language gets the English name unless the
    // input fixes a translation.
    const bool icuKnowsIt = !hereOnly.contains(alpha2);
    const QJsonObject fixed = fixedTranslations.value(alpha2).toObject();
    QStringList translations;
    for (const LanguageKey& language : languageKeys) {
      QString translated = icuKnowsIt ? icuCountryName(alpha2, language.icuLocale) : QString();
      // ICU echoes the code where it has no name in that language.
      if (translated.isEmpty() || translated == alpha2) translated = name;
      // Applied last, so a fixed translation beats both ICU and the English fallback.
      if (fixed.contains(language.key)) translated = fixed.value(language.key).toString();
      translations << "      " + field(language.key, translated);
    }
    // Put together by hand in the table's key order; `name` fills both `en_short_name` and
    // `nationality`.
    rows << QStringLiteral("  {\n") + "    " + field("num_code", entry->numeric) + ",\n    " +
                field("alpha_2_code", alpha2) + ",\n    " + field("alpha_3_code", entry->alpha3) +
                ",\n    " + field("en_short_name", name) + ",\n    " + field("nationality", name) +
                ",\n    " + field("dial_code", row.value("dial_code").toString()) +
                ",\n    \"nameTranslations\": {\n" + translations.join(",\n") + "\n    }\n  }";
  }

  QFile output(QString::fromLocal8Bit(argv[3]));
  // Opening empties the old table, so it waits until all rows are built; a row without an ISO
  // entry ends the run earlier and leaves the file untouched.
  if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail("cannot write output");
  output.write(("[\n" + rows.join(",\n") + "\n]\n").toUtf8());
  return 0;
}
