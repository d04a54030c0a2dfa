// The bytes around the merge window's lines in every file it saves: each
// version has the byte-order mark and the line ends of its own file, line by
// line, and ends its last line only where that file did.
#include "windowlogic/MergeSources.h"

#include <gtest/gtest.h>

#include <functional>

#include "windowlogic/MergeDocument.h"
#include "windowlogic/MergeEditLogic.h"
#include "tests/windowlogic/MergeLinesForTests.h"

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

// Text with every "\n" replaced by End.
std::string Ended(std::string_view text, std::string_view end) {
  std::string result;
  for (const char c : text) {
    if (c == '\n') result += end;
    else result += c;
  }
  return result;
}

// What the merge command gives the window for two files: the document's
// lines as the window's saves read them, each standing for itself, and the
// files' sources.
struct TMerged {
  TWindowLines Lines;
  TMergeSources Sources;
};

// The merge command works on the files' lines in one piece each, shared
// with the sources.
TMerged Merge(std::string_view oldFile, std::string_view newFile) {
  const auto oldText = std::make_shared<const TTextFileLines>(std::string(oldFile));
  const auto newText = std::make_shared<const TTextFileLines>(std::string(newFile));
  TDiffTokens map;
  TMergeLines document;
  EXPECT_TRUE(BuildMergeLines(oldText, newText, map, document));
  TMerged merged{{}, MergeSources(oldText, newText, map)};
  for (size_t e = 0; e < document.Count(); ++e)
    merged.Lines.AddHeld(std::string(document.Text(e)), LineStateOf(MergeLine(document, e)), static_cast<int32_t>(e));
  EXPECT_EQ(merged.Sources.Old.File, oldText) << "shared, not copied";
  EXPECT_EQ(merged.Sources.New.File, newText) << "shared, not copied";
  return merged;
}

std::string Header(std::string_view end) {
  return Ended("// Brevant 1.9.0.0 (C)\n// FOR REVERSE SOURCE TO PREVIOUS VERSION REMOVE NEXT LINE\n"
               "{$DEFINE NEW_VER}\n\n",
               end);
}

std::string NewVersion(const TMerged& merged) {
  return VersionText(merged.Lines, TMergeLineState::mlsOld, "", merged.Sources);
}
std::string OldVersion(const TMerged& merged) {
  return VersionText(merged.Lines, TMergeLineState::mlsNew, "", merged.Sources);
}
std::string MergedVersion(const TMerged& merged) {
  return MergedVersionText(merged.Lines, "1.9.0.0", "(C)", merged.Sources);
}

TEST(MergeSourcesTest, EachVersionKeepsTheBytesOfItsFile) {
  const std::string lf = "a\nold\nend.\n", lfNew = "a\nnew\nend.\n";
  const std::string body = "a\n{$IFNDEF NEW_VER}\nold\n{$ELSE}\nnew\n{$ENDIF}\nend.\n";
  const struct {
    const char* name;
    std::string oldFile;
    std::string newFile;
    std::string merged;
  } cases[] = {
      {"LF", lf, lfNew, Header("\n") + body},
      {"CR LF", Ended(lf, "\r\n"), Ended(lfNew, "\r\n"), Header("\r\n") + Ended(body, "\r\n")},
      {"CR", Ended(lf, "\r"), Ended(lfNew, "\r"), Header("\r") + Ended(body, "\r")},
      {"no end after the last line", "a\nold\nend.", "a\nnew\nend.", Header("\n") + body.substr(0, body.size() - 1)},
      // Each line keeps its own end; lines the new file does not have take
      // its most common one (CR LF here), and so do the directives.
      {"mixed", "a\nold\r\nend.\n", "a\r\nnew\nend.\r\n",
       Header("\r\n") + "a\r\n{$IFNDEF NEW_VER}\r\nold\r\n{$ELSE}\r\nnew\n{$ENDIF}\r\nend.\r\n"},
      // The merged version is written as the new file is.
      {"old CR LF, new LF", Ended(lf, "\r\n"), lfNew, Header("\n") + body},
      {"only the old file ends its last line", "a\nold\n", "a\nnew",
       Header("\n") + "a\n{$IFNDEF NEW_VER}\nold\n{$ELSE}\nnew\n{$ENDIF}"},
      {"only the new file ends its last line", "a\nold", "a\nnew\n",
       Header("\n") + "a\n{$IFNDEF NEW_VER}\nold\n{$ELSE}\nnew\n{$ENDIF}\n"},
      {"a line added at the end of a file without a last end", "a\r\nb", "a\r\nb\r\nc",
       Header("\r\n") + "a\r\nb\r\n{$IFDEF NEW_VER}\r\nc\r\n{$ENDIF}"},
      // A file without any line end takes the other file's.
      {"an empty new file", Ended(lf, "\r"), "", Header("\r") + Ended("{$IFNDEF NEW_VER}\na\nold\nend.\n{$ENDIF}\n", "\r")},
      {"an old file of one line without an end", "x", "x\r\ny\r\n",
       Header("\r\n") + "x\r\n{$IFDEF NEW_VER}\r\ny\r\n{$ENDIF}\r\n"},
      // The byte-order mark is at byte 0 of a file that had it, and nowhere
      // else; the merged version has the new file's.
      {"a mark in the new file", lf, kBom + lfNew, kBom + Header("\n") + body},
      {"a mark in the old file", kBom + lf, lfNew, Header("\n") + body},
      {"a mark in both files", kBom + lf, kBom + lfNew, kBom + Header("\n") + body},
      {"a mark in one file whose first line differs", kBom + std::string("x\nend.\n"), "y\nend.\n",
       Header("\n") + "{$IFNDEF NEW_VER}\nx\n{$ELSE}\ny\n{$ENDIF}\nend.\n"},
  };
  for (const auto& c : cases) {
    const TMerged merged = Merge(c.oldFile, c.newFile);
    EXPECT_EQ(NewVersion(merged), c.newFile) << c.name;
    EXPECT_EQ(OldVersion(merged), c.oldFile) << c.name;
    EXPECT_EQ(MergedVersion(merged), c.merged) << c.name;
  }
}

// Lines the user changes in the window: a line keeps the ends it had as
// long as it is there (re-marked, edited in place, with lines around it
// added or deleted), and a line typed in takes the file's most common end.
// The window says which line of the document as made each line stands for.
TEST(MergeSourcesTest, LinesChangedInTheWindowKeepTheirEnds) {
  const std::string file = "a\r\nb\nc\r\nd\r\n";  // CR LF is the most common end
  auto set = [](TWindowLines& l, size_t i, std::string text) { l.Texts[i] = l.Held.emplace_back(std::move(text)); };
  auto insert = [](TWindowLines& l, size_t i, std::string text, TMergeLineState state) {
    l.Texts.insert(l.Texts.begin() + static_cast<ptrdiff_t>(i), l.Held.emplace_back(std::move(text)));
    l.States.insert(l.States.begin() + static_cast<ptrdiff_t>(i), state);
    l.Origins.insert(l.Origins.begin() + static_cast<ptrdiff_t>(i), -1);
  };
  auto erase = [](TWindowLines& l, size_t i) {
    l.Texts.erase(l.Texts.begin() + static_cast<ptrdiff_t>(i));
    l.States.erase(l.States.begin() + static_cast<ptrdiff_t>(i));
    l.Origins.erase(l.Origins.begin() + static_cast<ptrdiff_t>(i));
  };
  const struct {
    const char* name;
    std::function<void(TWindowLines&)> edit;
    std::string newVersion;
    std::string oldVersion;
  } cases[] = {
      {"unchanged", [](TWindowLines&) {}, file, file},
      {"b edited in place", [&](TWindowLines& l) { set(l, 1, "B"); }, "a\r\nB\nc\r\nd\r\n", "a\r\nB\nc\r\nd\r\n"},
      {"a line typed after a", [&](TWindowLines& l) { insert(l, 1, "t", TMergeLineState::mlsNew); },
       "a\r\nt\r\nb\nc\r\nd\r\n", file},
      {"b marked as removed", [](TWindowLines& l) { l.States[1] = TMergeLineState::mlsOld; }, "a\r\nc\r\nd\r\n",
       file},
      {"c deleted", [&](TWindowLines& l) { erase(l, 2); }, "a\r\nb\nd\r\n", "a\r\nb\nd\r\n"},
      {"b moved to the end", [&](TWindowLines& l) {
         const std::string_view b = l.Texts[1];
         erase(l, 1);
         l.Add(b, TMergeLineState::mlsBoth, 1);
       },
       "a\r\nc\r\nd\r\nb\n", "a\r\nc\r\nd\r\nb\n"},
      {"every line deleted", [&](TWindowLines& l) { l = {}; }, "", ""},
  };
  for (const auto& c : cases) {
    TMerged merged = Merge(file, file);
    c.edit(merged.Lines);
    EXPECT_EQ(NewVersion(merged), c.newVersion) << c.name;
    EXPECT_EQ(OldVersion(merged), c.oldVersion) << c.name;
  }

  // A line commented out takes the end of the version's file for a line it
  // does not have; a file without a last end keeps that at the new end.
  const TMerged merged = Merge("a\nold\nend.", "a\r\nnew\r\nend.");
  EXPECT_EQ(VersionText(merged.Lines, TMergeLineState::mlsOld, "//", merged.Sources),
            "a\r\n//old\r\nnew\r\nend.");
  EXPECT_EQ(VersionText(merged.Lines, TMergeLineState::mlsNew, "//", merged.Sources), "a\nold\n//new\nend.");
}

// The plain workspace is written as the new version (a line only in the
// old file keeps its end there), and read back it gives every version its
// own line ends and mark; an RTF workspace's lines all take the new file's
// most common end.
TEST(MergeSourcesTest, WorkspacesKeepTheEndsForTheVersionsSavedFromThem) {
  const TMerged merged = Merge("a\r\nold\r\nend.", kBom + std::string("a\nnew\nend."));
  const std::string plain = WorkspaceText(merged.Lines, merged.Sources);
  EXPECT_EQ(plain, kBom + std::string("a\nold\r\nnew\nend."));
  TRtfLines document;
  for (size_t i = 0; i < merged.Lines.size(); ++i) {
    const uint32_t colour = merged.Lines.States[i] == TMergeLineState::mlsOld   ? kStateRed
                            : merged.Lines.States[i] == TMergeLineState::mlsNew ? kStateBlue
                                                                                : kStateBlack;
    document.push_back({{{std::string(merged.Lines.Texts[i]), {colour}}}, {colour}});
  }
  const std::string rich = WriteRtf(document, merged.Sources.New.Common);
  EXPECT_EQ(rich.find('\r'), std::string::npos) << rich;

  // Read back, a plain workspace has no colours: every line is in both
  // versions.
  const struct {
    const char* name;
    std::string workspace;
    std::string newVersion;
    std::string oldVersion;
  } cases[] = {
      {"plain", plain, plain, plain},
      {"rich", rich, "a\nnew\nend.\n", "a\nold\nend.\n"},
  };
  for (const auto& c : cases) {
    const bool rtf = IsRtf(c.workspace);
    const TRtfLines lines = rtf ? ReadRtf(c.workspace).Lines : PlainTextLines(c.workspace);
    const TMergeSources sources =
        rtf ? RtfWorkspaceSources(c.workspace, lines.size())
            : WorkspaceSources(std::make_shared<const TTextFileLines>(c.workspace));
    EXPECT_EQ(VersionText(WindowLinesOf(lines), TMergeLineState::mlsOld, "", sources), c.newVersion) << c.name;
    EXPECT_EQ(VersionText(WindowLinesOf(lines), TMergeLineState::mlsNew, "", sources), c.oldVersion) << c.name;
  }
}

}  // namespace
