/*
 * Turns the argument list into Options, or into an error that says whether help was asked for or
 * what was wrong. One table of options drives both parsing and the usage text: each entry points
 * at the Options member it fills, and the type of that member decides how a value is read and
 * printed. parse splits each argument into name and value, looks the name up, assigns the value,
 * and settles the link code last, once all arguments are read.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <variant>
#include <vector>

#include "app/model/common/LinkCode.h"

namespace streamhop {
namespace {

// One option: its name, usage text and where its value goes.
struct OptionDef {
  const char* name;
  const char* usage;
  // The alternative held also serves as the option's type: text is stored as it is, int is parsed
  // as a port.
  std::variant<QString Options::*, int Options::*> field;
};

// Built and sorted once, on first use. The list then stays unchanged for the rest of the program,
// so findOption may return pointers into it.
const std::vector<OptionDef>& optionDefs() {
  static const std::vector<OptionDef> defs = [] {
    std::vector<OptionDef> list = {
        {"ServerType", "provide the ServerType", &Options::serverType},
        {"sn", "provide the sn to connect to", &Options::sn},
        {"secret", "provide the Secret", &Options::secret},
        {"video_connection_type", "provide the video type", &Options::videoConnectionType},
        {"protocol_connection_type", "provide the protocol type", &Options::protocolConnectionType},
        {"video_local_port", "video_local_port default 5000", &Options::videoLocalPort},
        {"protocol_local_port", "protocol_local_port default 5001", &Options::protocolLocalPort},
        {"video_des_ip", "video_des_ip default 127.0.0.1", &Options::videoDesIp},
        {"video_des_port", "video_des_port default 6000", &Options::videoDesPort},
        {"protocol_des_ip", "protocol_des_ip default 127.0.0.1", &Options::protocolDesIp},
        {"protocol_des_port", "protocol_des_port default 6001", &Options::protocolDesPort},
    };
    // Listed by name, upper case first, as single-dash parsers print them.
    std::sort(list.begin(), list.end(), [](const OptionDef& a, const OptionDef& b) {
      // Compares the characters, not the pointers. Byte order puts "ServerType" before
      // "protocol_des_ip".
      return std::string_view(a.name) < std::string_view(b.name);
    });
    return list;
  }();
  return defs;
}

const OptionDef* findOption(const QString& name) {
  for (const OptionDef& option : optionDefs()) {
    if (name == QLatin1String(option.name)) return &option;
  }
  return nullptr;
}

tl::unexpected<CommandLineError> bad(QString message) {
  return tl::unexpected(CommandLineError{false, std::move(message)});
}

tl::unexpected<CommandLineError> stray(const QString& argument) {
  return bad(QStringLiteral("unexpected argument \"%1\": every argument is an option, "
                            "-name=value or -name value")
                 .arg(argument));
}

Result<void, CommandLineError> assign(const OptionDef& option, const QString& value,
                                      Options& options) {
  if (const auto* text = std::get_if<QString Options::*>(&option.field)) {
    options.*(*text) = value;
    return {};
  }
  const QByteArray digits = value.toLatin1();
  int number = 0;
  // from_chars stops at the first character that is no digit, so the end is checked too: "50x"
  // yields 50 but is refused. A number too big for int sets ec and is a parse error, while 70000
  // parses and fails the port range below.
  const auto [end, ec] =
      std::from_chars(digits.constData(), digits.constData() + digits.size(), number);
  const QString flag = QStringLiteral("-") + QLatin1String(option.name);
  if (digits.isEmpty() || ec != std::errc() || end != digits.constData() + digits.size()) {
    // Both texts go in with one arg call, so a "%2" inside the user's value is not replaced in
    // turn.
    return bad(QStringLiteral("invalid value \"%1\" for flag %2: parse error").arg(value, flag));
  }
  // Every integer option is a port.
  if (number < 0 || number > 65535) {
    return bad(
        QStringLiteral("invalid value \"%1\" for flag %2: value out of range").arg(value, flag));
  }
  options.*std::get<int Options::*>(option.field) = number;
  return {};
}

}  // namespace

Result<Options, CommandLineError> CommandLine::parse(const QStringList& arguments,
                                                     const QString& secretFromEnvironment) {
  Options options;
  bool secretGiven = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // Every argument is an option: a stray word is reported, not taken as the end.
    if (argument == QLatin1String("--")) {
      // "--" is accepted only as the last argument.
      if (i + 1 < arguments.size()) return stray(arguments[i + 1]);
      break;
    }
    // The size test comes first because an empty argument has no character 0. A lone "-" is a
    // stray argument as well.
    if (argument.size() < 2 || argument[0] != u'-') return stray(argument);
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    // Catches a third dash, as in "---sn", and a missing name, as in "-=5".
    if (name.isEmpty() || name[0] == u'-' || name[0] == u'=') {
      return bad(QStringLiteral("bad flag syntax: %1").arg(argument));
    }
    std::optional<QString> value;
    // Splits at the first "=", so "-sn=a=b" gives "a=b". "-sn=" gives an empty value, which still
    // counts as given and does not take the next argument.
    if (const qsizetype equals = name.indexOf(u'='); equals >= 0) {
      value = name.mid(equals + 1);
      name.truncate(equals);
    }
    const OptionDef* option = findOption(name);
    if (option == nullptr) {
      // Help ends parsing at once, but an error in an earlier argument is reported instead of it.
      if (name == QLatin1String("h") || name == QLatin1String("help")) {
        return tl::unexpected(CommandLineError{true, QString()});
      }
      return bad(QStringLiteral("flag provided but not defined: -%1").arg(name));
    }
    if (!value) {
      if (i + 1 >= arguments.size()) {
        return bad(QStringLiteral("flag needs an argument: -%1").arg(name));
      }
      // Takes the next argument whatever it looks like: "-sn -secret" sets sn to "-secret".
      // Advancing i keeps the loop from reading it as an option.
      value = arguments[++i];
    }
    // An option given twice passes here twice, and the later value wins.
    if (auto r = assign(*option, *value, options); !r) return tl::unexpected(r.error());
    // Records that the option was present, not that it had content, so "-secret=" keeps the
    // environment's code from being used.
    if (option->field == decltype(option->field)(&Options::secret)) secretGiven = true;
  }
  if (!secretGiven) options.secret = secretFromEnvironment;
  // The code itself is never echoed: it is a secret even when it is refused.
  if (!options.secret.isEmpty() && !isLongEnoughLinkCode(options.secret)) {
    return bad(
        QStringLiteral("invalid value for %1: a link code has at least %2 characters")
            .arg(secretGiven ? QStringLiteral("flag -secret") : QString::fromLatin1(secretVariable))
            .arg(minLinkCodeLength));
  }
  return options;
}

QString CommandLine::usage() {
  // A default-constructed Options supplies the defaults shown, so they cannot differ from those
  // parse starts with. Empty strings and zeros are printed without a default.
  const Options defaults;
  QString text = QStringLiteral("Usage of streamhop:\n");
  for (const OptionDef& option : optionDefs()) {
    QString defaultText;
    QString type;
    if (const auto* field = std::get_if<QString Options::*>(&option.field)) {
      type = QStringLiteral("string");
      if (!(defaults.*(*field)).isEmpty()) {
        defaultText = QStringLiteral(" (default \"%1\")").arg(defaults.*(*field));
      }
    } else {
      type = QStringLiteral("int");
      const int value = defaults.*std::get<int Options::*>(option.field);
      if (value != 0) defaultText = QStringLiteral(" (default %1)").arg(value);
    }
    text += QStringLiteral("  -%1 %2\n    \t%3%4\n")
                .arg(QLatin1String(option.name), type, QLatin1String(option.usage), defaultText);
  }
  text += QStringLiteral("Environment:\n  %1\n    \tthe link code when -secret is not given\n")
              .arg(QLatin1String(secretVariable));
  return text;
}

}  // namespace streamhop
