// Button geometry, input masks, usable names, the dialog preset and filters.
#include "controls/EditButtonLogic.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

#include "support/ExTools.h"

int EffectiveButtonWidth(int buttonWidth, int defaultWidth) {
  // Example: 0 with a default of 16 gives 16, and 20 gives 20.
  return buttonWidth > 0 ? buttonWidth : defaultWidth;
}

// Two pixels beyond the button's width: a 16-pixel button gives 18; a hidden one gives 0.
int ButtonRightMargin(bool buttonVisible, int buttonWidth) { return buttonVisible ? buttonWidth + 2 : 0; }

// x is measured from the client's left edge: with clientWidth 100 and buttonWidth 16, x 85 and
// above counts as over the button.
bool OverButton(int x, int clientWidth, int buttonWidth) { return x >= clientWidth - buttonWidth + 1; }

namespace {

// Mask characters of the class library and what Qt calls them.
struct TMaskChar {
  char16_t Edit;
  const char* Qt;
};
// Looked up one character at a time; the class library's 0 and 9 swap places in Qt's notation, and
// any character not listed is handled as a literal or a special case.
constexpr std::array<TMaskChar, 11> kMaskChars{{
    {u'L', "A"}, {u'l', "a"}, {u'A', "N"}, {u'a', "n"}, {u'C', "X"}, {u'c', "x"},
    {u'0', "9"}, {u'9', "0"}, {u'#', "#"}, {u'>', ">"}, {u'<', "<"},
}};

// Characters Qt reads as mask characters, which a literal must escape.
const QString kQtMaskChars = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");

// A literal that Qt would read as a mask character gets a backslash, so a literal 9 becomes "\9".
QString Literal(QChar c) { return kQtMaskChars.contains(c) ? QString(u'\\') + c : QString(c); }

}  // namespace

QString QtInputMask(const QString& editMask) {
  if (editMask.isEmpty()) return {};
  const QStringList fields = editMask.split(u';');
  const QString& body = fields.front();
  // The blank is the first character of the third field, or "_" when that field is absent or
  // empty.
  const QChar blank = fields.size() > 2 && !fields[2].isEmpty() ? fields[2].front() : QChar(u'_');
  QString mask;
  for (qsizetype i = 0; i < body.size(); ++i) {
    const QChar c = body[i];
    if (c == u'!') continue;
    if (c == u'\\') {
      // A backslash makes the next character a literal; a backslash at the very end is dropped.
      if (i + 1 < body.size()) mask += Literal(body[++i]);
      continue;
    }
    if (c == u'<' && i + 1 < body.size() && body[i + 1] == u'>') {
      // "<>" ends case conversion in the class library's mask; Qt's "!" does the same.
      mask += u'!';
      ++i;
      continue;
    }
    const auto found = std::find_if(kMaskChars.begin(), kMaskChars.end(),
                                    [c](const TMaskChar& m) { return m.Edit == c.unicode(); });
    if (found != kMaskChars.end()) {
      mask += QLatin1String(found->Qt);
    } else if (c == u'/') {
      // "/" stands for the date separator, inserted as an escaped literal.
      mask += Literal(QChar::fromLatin1(DateSeparator()));
    } else if (c == u'_') {
      mask += u' ';
    } else {
      mask += Literal(c);
    }
  }
  // Example: "!99.99.9999;1; " loses "!", turns each 9 into 0 and keeps the dots as literals,
  // giving "00.00.0000; ".
  return mask + u';' + blank;
}

bool IsUsableFileName(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos;
}

TDialogPreset PresetDialog(const std::string& text,
                           const std::function<bool(const std::string&)>& directoryExists) {
  TDialogPreset preset;
  preset.Name = text;
  if (!IsUsableFileName(text)) return preset;
  preset.Preset = true;
  const std::string folder = ExtractFilePath(text);
  if (!folder.empty() && directoryExists(folder)) preset.InitialDir = folder;
  // A text ending in a folder keeps its initial folder but presets an empty name.
  if (!IsUsableFileName(ExtractFileName(text))) preset.Name.clear();
  return preset;
}

QStringList NameFilters(const QString& filter) {
  // Removes a trailing "(...)" list from the description, since it is rebuilt from the masks.
  static const QRegularExpression kTrailingList(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  QStringList filters;
  const QStringList parts = filter.split(u'|');
  // Pairs are read two parts at a time; an unpaired last part is skipped. Example: "Pascal
  // (*.pas)|*.pas;*.dpr|All (*.*)|*.*" gives "Pascal (*.pas *.dpr)" and "All (*)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList masks;
    for (const QString& mask : parts[i + 1].split(u';')) {
      const QString trimmed = mask.trimmed();
      if (trimmed.isEmpty()) continue;
      masks.push_back(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    if (masks.isEmpty()) continue;
    QString description = parts[i];
    description.remove(kTrailingList);
    description = description.trimmed();
    const QString list = u'(' + masks.join(u' ') + u')';
    filters.push_back(description.isEmpty() ? list : description + u' ' + list);
  }
  return filters;
}
