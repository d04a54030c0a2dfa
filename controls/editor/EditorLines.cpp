// The pane's lines as a list of the program's: loading a file keeps its
// bytes as the document's source, and a save writes each line from its
// origin in that file, then takes what it wrote as the file's lines.
#include "controls/editor/EditorLines.h"

#include <stdexcept>
#include <utility>

#include "base/Exceptions.h"
#include "platform/FileReading.h"
#include "platform/ReplaceFile.h"

int TEditorLines::Count() const {
  if (document_.Count() == 1 && !oneEmptyLine_ && document_.Length(0) == 0) return 0;
  return document_.Count();
}

std::string TEditorLines::Get(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  if (const auto bytes = document_.LoadedBytes(index)) return std::string(*bytes);
  return document_.Codec().Encode(document_.Text(index));
}

void TEditorLines::ReplaceAll(std::shared_ptr<const TTextFileLines> file, std::shared_ptr<const TLineSource> source,
                              const TTextCodec& codec, bool oneEmptyLine) {
  file_ = std::move(file);
  stamp_ = {};
  oneEmptyLine_ = oneEmptyLine;
  document_.Load(std::move(source), codec);
}

void TEditorLines::Show(std::shared_ptr<const TLineSource> source, const TTextCodec& codec) {
  const bool oneLine = source->Count() == 1;
  ReplaceAll(nullptr, std::move(source), codec, oneLine);
}

void TEditorLines::LoadFromFile(const std::string& fileName) {
  TFileContent content = ReadRegularFile(fileName);
  const TFileStamp stamp = FileStampAfterRead(fileName, content.View());
  // The bytes as they were read are the lines' one copy.
  auto file = std::make_shared<const TTextFileLines>(std::move(content));
  // The byte-order mark is no character of the text; the save writes it back.
  const TTextCodec codec = TTextCodec::For(file->Bytes());
  const bool oneEmptyLine = file->Count() == 1 && file->Line(0).empty();
  auto source = std::make_shared<TFileLinesSource>(file);
  ReplaceAll(std::move(file), std::move(source), codec, oneEmptyLine);
  stamp_ = stamp;
}

TTextFileLines TEditorLines::Written(const std::function<std::string(const QString&, int)>& encode) const {
  TLinesWriter writer = file_ ? TLinesWriter(*file_) : TLinesWriter(false, "\n", true);
  std::string scratch;
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    const std::string_view bytes = document_.Bytes(i, [&](const QString& text) { return encode(text, i); }, scratch);
    const int64_t origin = document_.Origin(i).SourceLine();
    writer.Add(bytes, file_ && origin >= 0 ? file_->End(static_cast<size_t>(origin)) : document_.KeptEnd(i));
  }
  return writer.Finish();
}

std::shared_ptr<const TTextFileLines> TEditorLines::FileLines() const {
  bool unchanged = file_ && static_cast<size_t>(Count()) == file_->Count();
  for (int i = 0; unchanged && i < Count(); ++i)
    unchanged = document_.Origin(i) == TLineOrigin{TLineOrigin::TKind::Loaded, static_cast<uint32_t>(i)};
  if (unchanged) return file_;
  const TTextCodec& codec = document_.Codec();
  return std::make_shared<const TTextFileLines>(Written([&codec](const QString& text, int) { return codec.Encode(text); }));
}

void TEditorLines::SaveToFile(const std::string& fileName) {
  // A name that cannot take a file, or a file the user may not write, is
  // refused before anything is written.
  if (const std::string refusal = ReplaceRefusal(fileName); !refusal.empty())
    throw EFCreateError("Cannot create file " + fileName + ": " + refusal);
  const TTextCodec& codec = document_.Codec();
  auto saved = std::make_shared<const TTextFileLines>(Written(
      [&](const QString& text, int line) { return codec.EncodeForSave(text, line, fileName); }));
  stamp_ = ReplaceFileContent(fileName, saved->File());
  // The saved lines are the file's now; the text stays as it is.
  const std::shared_ptr<const TTextFileLines> old = std::exchange(file_, saved);
  document_.Rebase(std::make_shared<TFileLinesSource>(std::move(saved)), [&old](uint32_t line) {
    return old && line < old->Count() ? old->End(line) : std::string_view();
  });
}
