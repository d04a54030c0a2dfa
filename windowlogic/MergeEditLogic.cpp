// The merge window's states, block walk and output texts.
#include "windowlogic/MergeEditLogic.h"

#include <cstdio>

#include "windowlogic/MergeBlocks.h"
#include "base/AsciiCase.h"
#include "support/ExTools.h"

namespace {

// Unlike the merged version's blocks, mlsOther counts as coloured here: only black ends a block.
bool IsColoured(TMergeLineState state) { return state != TMergeLineState::mlsBoth; }

}  // namespace

// No colour and any colour other than the three exact ones both give mlsOther.
TMergeLineState LineStateOf(const std::optional<uint32_t>& color) {
  if (!color) return TMergeLineState::mlsOther;
  switch (*color) {
    case kStateBlack: return TMergeLineState::mlsBoth;
    case kStateRed: return TMergeLineState::mlsOld;
    case kStateBlue: return TMergeLineState::mlsNew;
    default: return TMergeLineState::mlsOther;
  }
}

int32_t NextBlockLine(const std::vector<TMergeLineState>& states, int32_t line) {
  const auto count = static_cast<int32_t>(states.size());
  int32_t l = std::max(line, 0);
  int32_t last = line;  // the last line read; the caret stays when none is
  // Out of the coloured block the line is in.
  for (; l < count; ++l) {
    last = l;
    if (!IsColoured(states[l])) break;
  }
  // On to the first coloured line.
  while (l < count) {
    last = l;
    if (IsColoured(states[l++])) break;
  }
  return last;
}

int32_t PriorBlockLine(const std::vector<TMergeLineState>& states, int32_t line) {
  int32_t l = std::min(line, static_cast<int32_t>(states.size()) - 1);
  int32_t last = line;
  // Out of the coloured block the line is in, up through the black run
  // above it, then up to the black line before the coloured block there.
  for (; l >= 0; --l) {
    last = l;
    if (!IsColoured(states[l])) break;
  }
  for (; l >= 0; --l) {
    last = l;
    if (IsColoured(states[l])) break;
  }
  for (; l >= 0; --l) {
    last = l;
    if (!IsColoured(states[l])) return l + 1;
  }
  return last;
}

std::string VersionText(const TWindowLines& lines, TMergeLineState omitted, const std::string& prefix,
                        const TMergeSources& sources) {
  // Dropping the new lines writes the old version, so the old file's bytes frame it; every other
  // case uses the new file's bytes.
  TVersionWriter version(sources, omitted == TMergeLineState::mlsNew ? TMergeSide::Old : TMergeSide::New,
                         lines.Origins);
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto line = static_cast<int32_t>(i);
    // The line's index lets the writer find the line end of the file it came from.
    if (lines.States[i] != omitted) version.Add(lines.Texts[i], line);
    else if (!prefix.empty()) version.Add(prefix + std::string(lines.Texts[i]), line);
  }
  return version.Text();
}

std::vector<std::string> MergedHeader(const std::string& productVersion, const std::string& copyright) {
  return {"// Brevant " + productVersion + " " + copyright,
          "// FOR REVERSE SOURCE TO PREVIOUS VERSION REMOVE NEXT LINE", "{$DEFINE NEW_VER}", ""};
}

std::string MergedVersionText(const TWindowLines& lines, const std::string& productVersion,
                              const std::string& copyright, const TMergeSources& sources) {
  TVersionWriter version(sources, TMergeSide::New, lines.Origins);
  for (const std::string& line : MergedHeader(productVersion, copyright)) version.Add(line);
  MergedBody(lines.States, lines.Texts, version);
  return version.Text();
}

// The split lines are moved into the runs; an empty line gets a line with no run at all.
TRtfLines PlainTextLines(std::string_view text) {
  TRtfLines lines;
  for (std::string& text : SplitTextLines(text).Lines) {
    TRtfLine& line = lines.emplace_back();
    if (!text.empty()) line.Runs.push_back({std::move(text), {}});
  }
  return lines;
}

std::string WorkspaceTypeExtension(std::string_view type) {
  // The type's first pattern, "*.ext", between its brackets.
  const size_t open = type.rfind("(*.");
  // rfind takes the last "(*." group. "Rich Text (*.rtf)" gives "rtf", "Pascal (*.pas;*.dpr)"
  // gives "pas", and "All files (*.*)" cuts out "*", which falls back to "pas".
  if (open == std::string_view::npos) return "pas";
  const std::string_view rest = type.substr(open + 3);
  const std::string_view extension = rest.substr(0, rest.find_first_of(" ;)"));
  return extension.empty() || extension.find('*') != std::string_view::npos ? "pas" : std::string(extension);
}

// For "dir/merge" with the type "Rich Text (*.rtf)", the extension is empty, so the name becomes
// "dir/merge.rtf", RichText is true and Proposal is "merge". Only "/" separates folders here.
TWorkspaceFile WorkspaceFileOf(const std::string& chosen, std::string_view type) {
  TWorkspaceFile file{chosen, false, ""};
  const std::string withoutExtension = ChangeFileExt(chosen, "");
  std::string extension = chosen.substr(withoutExtension.size());
  if (extension.empty()) {
    extension = "." + WorkspaceTypeExtension(type);
    file.FileName += extension;
  }
  file.RichText = ascii::Equal(extension, ".rtf");
  const size_t slash = withoutExtension.find_last_of('/');
  file.Proposal = slash == std::string::npos ? withoutExtension : withoutExtension.substr(slash + 1);
  return file;
}

std::string WorkspaceText(const TWindowLines& lines, const TMergeSources& sources) {
  TVersionWriter workspace(sources, TMergeSide::New, lines.Origins, true);
  // Every line is written whatever its state, so both versions' lines stay in the workspace.
  for (size_t i = 0; i < lines.size(); ++i) workspace.Add(lines.Texts[i], static_cast<int32_t>(i));
  return workspace.Text();
}

std::string MergeStatusText(int line, int column) {
  char text[64];
  // The buffer holds any two int values in this format, so nothing is cut off.
  std::snprintf(text, sizeof text, "Line: %3d   Col: %3d", line, column);
  return text;
}
