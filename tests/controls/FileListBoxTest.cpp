// The file list box: which entries of a folder its masks and file types
// admit and in which order, selection by path, the owner's glyphs after each
// reading, and where glyphs and texts are drawn.
#include "controls/FileListBox.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/TempFolder.h"

namespace {

// The files cover mixed letter case, no extension, a double extension, a leading dot, a read-only
// file (0444) and an executable one (0755). There are also a plain folder and a dot folder.
class FileList : public testing::Test {
 protected:
  FileList() {
    for (const char* name : {"b.pas", "A.pas", "c.DPR", "readme", "x.pas.bak", ".hidden.pas", "ro.pas", "run.sh"})
      WriteFileText(folder / name, "x");
    ::chmod((folder / "ro.pas").c_str(), 0444);
    ::chmod((folder / "run.sh").c_str(), 0755);
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::create_directory(folder / ".git");
  }

  // Only the shown texts of the entries, in the order ReadFileEntries gives them.
  std::vector<std::string> Texts(const std::string& mask, TFileType fileType) const {
    std::vector<std::string> texts;
    for (const TFileEntry& entry : ReadFileEntries(folder.Path(), mask, fileType)) texts.push_back(entry.Text);
    return texts;
  }

  TempFolder folder;
};

using Names = std::vector<std::string>;

// Masks are split at ';', empty pieces are skipped and names are matched in any case. A name
// matched by two pieces appears once. Files sort by text without regard to case, and folders come
// after files as "[name]" with "[..]" for the parent. Dot-named entries need ftHidden, and
// ftReadOnly alone keeps only the 0444 file.
TEST_F(FileList, MasksAndFileTypesChooseTheEntries) {
  const Names allFiles{"A.pas", "b.pas", "c.DPR", "readme", "ro.pas", "run.sh", "x.pas.bak"};
  const struct {
    const char* mask;
    TFileType fileType;
    Names names;
  } cases[] = {
      {"*.pas;*.dpr", ftNormal, {"A.pas", "b.pas", "c.DPR", "ro.pas"}},
      {"*.pas;*.dpr", ftReadOnly | ftArchive | ftNormal, {"A.pas", "b.pas", "c.DPR", "ro.pas"}},
      {"*.*", ftNormal, allFiles},  // also the names without a dot
      {"", ftNormal, allFiles},
      {"*.pas; *.PAS;;", ftNormal, {"A.pas", "b.pas", "ro.pas"}},  // each once
      {"*.pas", ftReadOnly, {"ro.pas"}},
      {"*.pas", ftArchive, {"A.pas", "b.pas", "ro.pas"}},
      {"*.pas", ftNormal | ftHidden, {".hidden.pas", "A.pas", "b.pas", "ro.pas"}},
      {"*", ftDirectory, {"[..]", "[sub]"}},
      {"*", ftDirectory | ftHidden, {".hidden.pas", "[..]", "[.git]", "[sub]"}},  // hidden files too
      {"*.none", ftNormal, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Texts(c.mask, c.fileType), c.names) << c.mask << " types " << int(c.fileType);
  // A folder that cannot be read gives an empty list rather than an error.
  EXPECT_TRUE(ReadFileEntries(folder / "missing", "*", ftNormal).empty());
}

TEST_F(FileList, EntriesKnowTheirKind) {
  // The mask may name a folder too. run.sh is executable by its 0755 mode, and the folder row
  // comes after both files.
  const std::vector<TFileEntry> entries = ReadFileEntries(folder.Path(), "run.sh;A.pas;sub", ftNormal | ftDirectory);
  EXPECT_EQ(entries, (std::vector<TFileEntry>{{"A.pas", TFileKind::fkFile},
                                              {"run.sh", TFileKind::fkExecutable},
                                              {"[sub]", TFileKind::fkDirectory}}));
}

// Without a glyph the text starts 2 pixels in, and a 16-wide glyph moves it 20 further. Both glyph
// tops fit centring between the first two values, e.g. (16-10)/2 = 3, and 16 when the glyph fills
// 16..32.
TEST(FileListLogic, GlyphAndTextPlaces) {
  EXPECT_EQ(ItemTextOffset(false, 16), 2);
  EXPECT_EQ(ItemTextOffset(true, 16), 22);
  EXPECT_EQ(ItemGlyphTop(0, 16, 10), 3);
  EXPECT_EQ(ItemGlyphTop(16, 32, 16), 16);
}

// A 16 by 16 glyph: a green square on magenta, magenta being its bottom-left
// pixel and so transparent.
QPixmap GreenGlyph() {
  QPixmap glyph(16, 16);
  glyph.fill(Qt::magenta);
  QPainter painter(&glyph);
  // The square covers 4..11, so pixel (8,8) is green while the corners stay magenta.
  painter.fillRect(4, 4, 8, 8, Qt::green);
  return glyph;
}

// Each reading of the names checks the sender and counts itself, and puts the green glyph on every
// item when ownGlyphs is set. The masks admit A.pas, b.pas, c.DPR and ro.pas; .hidden.pas is left
// out.
class FileListBox : public FileList {
 protected:
  FileListBox() {
    box.OnReadFileNames = [this](TFileListBox& sender) {
      EXPECT_EQ(&sender, &box);
      ++reads;
      if (ownGlyphs)
        for (int i = 0; i < box.Count(); ++i) box.SetGlyph(i, &green);
    };
    box.OnClick = [this](TFileListBox&) { ++clicks; };
    box.SetShowGlyphs(true);
    box.SetMask("*.pas;*.dpr");
    // The trailing slash is given on purpose; the test below expects Directory() without it.
    box.SetDirectory(folder.Path() + "/");
    box.resize(200, 200);
  }

  // Item Index painted on white in black, 200 by 16.
  QImage Painted(int index) {
    // The painter uses a black pen on white, so the only dark pixels are those of the text.
    QImage image(200, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::black);
    box.PaintItem(painter, index, image.rect());
    return image;
  }
  // The leftmost column with a dark pixel, or -1.
  static int TextLeft(const QImage& image) {
    // Columns are scanned left to right, and a gray level under 100 counts as dark.
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(x, y)) < 100) return x;
    return -1;
  }

  // Declared before box, so it is destroyed after the box that holds pointers to it.
  QPixmap green = GreenGlyph();
  TDrawFileListBox box;
  bool ownGlyphs = false;
  int reads = 0;
  int clicks = 0;
};

// FileName stays empty until an item is selected. A path that is not listed clears it, and so does
// an empty one. Selecting by path never raises OnClick.
TEST_F(FileListBox, ListsTheFolderAndSelectsByPath) {
  EXPECT_EQ(box.Directory(), folder.Path());
  ASSERT_EQ(box.Count(), 4);
  EXPECT_EQ(box.Item(0), "A.pas");
  EXPECT_NE(box.Glyph(0), nullptr) << "the list's own glyph";
  EXPECT_EQ(box.FileName(), "");

  box.SetFileName(folder / "b.pas");
  EXPECT_EQ(box.ItemIndex(), 1);
  EXPECT_EQ(box.FileName(), folder / "b.pas");
  box.SetFileName(folder / "missing.pas");
  EXPECT_EQ(box.FileName(), "");
  box.SetFileName(folder / "ro.pas");
  box.SetFileName("");
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(clicks, 0) << "selecting by program is no click";

  // Selecting a file in another folder moves the list to that folder.
  WriteFileText(folder / "sub/other.pas", "x");
  box.SetFileName(folder / "sub/other.pas");
  EXPECT_EQ(box.Directory(), folder / "sub");
  EXPECT_EQ(box.FileName(), folder / "sub/other.pas");

  // From A.pas (0), one Down to the viewport and one to the box land on c.DPR (2), and key moves
  // do raise OnClick.
  box.SetFileName(folder / "A.pas");
  QTest::keyClick(box.viewport(), Qt::Key_Down);
  QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(box.FileName(), folder / "c.DPR");
  EXPECT_GT(clicks, 0);
}

// Update reads the names exactly once, and the owner's glyph is drawn by the next paint.
TEST_F(FileListBox, EveryReadingLetsTheOwnerSetGlyphsThatShowAtOnce) {
  const int before = reads;
  ownGlyphs = true;
  box.Update();
  EXPECT_EQ(reads, before + 1);
  EXPECT_EQ(box.Glyph(0), &green);
  const QImage image = Painted(0);
  // The glyph starts at x 2, so 2+8 is the green centre. Its corner is the magenta transparent
  // colour and shows as the white ground.
  EXPECT_EQ(image.pixelColor(2 + 8, 8), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(2, 0), QColor(Qt::white)) << "the bottom-left colour is transparent";

  // The list re-reads its names and the owner's glyph lives on.
  box.SetMask("*.pas");
  box.SetFileType(ftNormal | ftHidden);
  // SetMask and SetFileType each read the names again, hence two more reads.
  EXPECT_EQ(reads, before + 3);
  EXPECT_EQ(box.Glyph(0), &green);
  EXPECT_FALSE(green.isNull());
}

TEST_F(FileListBox, TextGoesPastAGlyphOrTwoPixelsIn) {
  // "WWW " puts a dark W right at the text's start, so TextLeft finds the text offset plus the
  // letter's side bearing: 22..25 with a glyph, 2..5 without.
  box.OnGetItemText = [](TDrawFileListBox&, std::string& text) { text = "WWW " + text; };
  box.SetGlyph(0, &green);
  // The green glyph has no dark pixel: the leftmost one is the text's.
  const int withGlyph = TextLeft(Painted(0));
  EXPECT_GE(withGlyph, 22);
  EXPECT_LE(withGlyph, 25);

  box.SetGlyph(0, nullptr);
  const QImage noGlyph = Painted(0);
  EXPECT_GE(TextLeft(noGlyph), 2);
  EXPECT_LE(TextLeft(noGlyph), 5);

  // With ShowGlyphs off, a glyph set on the item is kept but not drawn, and the text moves back to
  // the left.
  box.SetShowGlyphs(false);
  box.SetGlyph(0, &green);
  const QImage hidden = Painted(0);
  EXPECT_NE(hidden.pixelColor(10, 8), QColor(Qt::green)) << "no glyph while ShowGlyphs is off";
  EXPECT_LE(TextLeft(hidden), 5);

  // What is drawn changed; the item and its path did not.
  box.SetItemIndex(0);
  EXPECT_EQ(box.Item(0), "A.pas");
  EXPECT_EQ(box.FileName(), folder / "A.pas");
}

}  // namespace
