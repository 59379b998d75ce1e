/*
 * Checks the text, the contents and the change detection of the Windows drive list. The text of an
 * entry is tested from fixed values, while the catalog tests run against the drives of the machine
 * itself and take GetLogicalDrives as the reference. Reading entries() sets the state that
 * changed() reports against, so the order of those two calls matters where a letter comes and
 * goes. SubstDrive supplies such a letter for the length of a block, and FakeLooks stands in for
 * drives that give no answer.
 */
#include "platform/backend.h"
#include "platform/host.h"
#include "platform/windows/drive_entry.h"
#include "scratch_dir.h"
#include "settings/drive_text.h"
#include "support/case_name.h"
#include "support/fake_looks.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <vector>

namespace vistrel {
namespace {

struct EntryCase : test::NamedCase {
    const char* root;
    const char* label;
    const char* text;
};

class DriveEntryText : public ::testing::TestWithParam<EntryCase> {};

// The root goes in with its backslash and comes out without it: "D:\" with the label DATA gives
// "d: [DATA]", and an empty label leaves no brackets behind.
TEST_P(DriveEntryText, IsTheLowerCaseDriveAndTheLabelInBrackets) {
    EXPECT_EQ(windows::driveEntryText(GetParam().root, GetParam().label), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(, DriveEntryText,
                         ::testing::Values(EntryCase{"NoLabel", "C:\\", "", "c:"},
                                           EntryCase{"Label", "D:\\", "DATA", "d: [DATA]"},
                                           EntryCase{"LabelWithBlanks", "E:\\", "My Disk",
                                                     "e: [My Disk]"},
                                           EntryCase{"LabelOutsideAscii", "F:\\",
                                                     "\xc3\x89T\xc3\x89", "f: [\xc3\x89T\xc3\x89]"},
                                           EntryCase{"AlreadyLowerCase", "z:\\", "", "z:"}),
                         test::CaseName{});

TEST(WindowsDriveCatalog, ListsEveryLetteredDriveAndTheSystemDriveAnswers) {
    const auto catalog = makeDriveCatalog();
    // Other tests define drives of their own while this one runs; read until the set held still.
    DWORD drives = 0;
    std::vector<std::string> entries;
    // The mask is read on both sides of entries(), so equal masks mean that the list and the mask
    // describe the same drives. After twenty unsteady attempts the last pair is compared as it is.
    for (int attempt = 0; attempt < 20; ++attempt) {
        drives = ::GetLogicalDrives();
        entries = catalog->entries();
        if (::GetLogicalDrives() == drives) {
            break;
        }
    }
    // Each set bit of the mask is one letter, so a mask of 0b1100 (C and D) calls for two entries.
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(std::popcount(drives)));

    for (const std::string& entry : entries) {
        const std::string drive(drivePart(entry));
        ASSERT_EQ(drive.size(), 2u) << entry;
        EXPECT_TRUE(drive[0] >= 'a' && drive[0] <= 'z' && drive[1] == ':') << entry;
        // Bit 0 is A, so "c:" has to find bit 2 set. Together with the equal count this ties the
        // entries to the letters in use.
        EXPECT_TRUE(drives & (1u << (drive[0] - 'a'))) << entry;
        // Anything after the two characters of the drive must be a whole label part, a blank and a
        // bracket up to the closing bracket.
        if (entry.size() > 2) {
            EXPECT_EQ(entry.substr(2, 2), " [") << entry;
            EXPECT_EQ(entry.back(), ']') << entry;
        }
    }

    std::string system = host::systemDrive();
    // Entries are in lower case while the system drive is named in upper case, so "C:" becomes
    // "c:" before the search.
    system[0] = static_cast<char>(system[0] - 'A' + 'a');
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const std::string& e) { return drivePart(e) == system; });
    ASSERT_NE(it, entries.end()) << system;
    DiskFigures figures;
    // The drive part has no backslash, and the query takes a root path, so one is added.
    EXPECT_TRUE(makeDiskSpaceSource()->query(std::string(drivePart(*it)) + "\\", figures));
    EXPECT_GT(figures.totalBytes, 0);
}

TEST(WindowsDriveCatalog, ListsADriveThatDoesNotAnswerInTimeByItsLetterAlone) {
    const auto catalog = makeDriveCatalog();
    test::FakeLooks looks; // none answers in time, as on a machine whose every share is dead
    const std::vector<std::string> entries = catalog->entries(looks);
    // The loop below uses one index for both lists, so unequal lengths have to end the test here.
    ASSERT_EQ(looks.asked.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].size(), 2u) << entries[i] << ": no label without a look";
        EXPECT_EQ(looks.asked[i], entries[i] + "\\") << "looked at under its row's root path";
    }
}

// A drive letter defined for the test, as `subst` does, and removed again.
class SubstDrive final {
public:
    SubstDrive(const std::string& letter, const std::wstring& target)
        : m_letter(letter.begin(), letter.end()) {
        // The target need not exist for the definition to succeed, which lets a test make a letter
        // that leads nowhere.
        m_defined = ::DefineDosDeviceW(0, m_letter.c_str(), target.c_str()) != 0;
    }
    ~SubstDrive() {
        // Only a letter that this object defined is removed; after a failed definition the name is
        // not ours to take away.
        if (m_defined) {
            ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, m_letter.c_str(), nullptr);
        }
    }
    // A copy would remove the same letter a second time when it is destroyed.
    SubstDrive(const SubstDrive&) = delete;
    SubstDrive& operator=(const SubstDrive&) = delete;
    bool defined() const { return m_defined; }

private:
    std::wstring m_letter;
    bool m_defined = false;
};

TEST(WindowsDriveCatalog, NoticesADriveThatComesAndGoes) {
    const auto catalog = makeDriveCatalog();
    EXPECT_TRUE(catalog->changed()) << "nothing has been read yet";
    const auto before = catalog->entries();
    EXPECT_FALSE(catalog->changed());

    // The letter has to be unused, or defining it would change no bit of the drive mask and the
    // catalog would have nothing to notice.
    const std::string letter = test::unusedDriveLetter('D', 'Z');
    ASSERT_FALSE(letter.empty());
    std::string drive = letter;
    drive[0] = static_cast<char>(drive[0] - 'A' + 'a');
    // The new letter leads nowhere, as a drive without a medium: it is listed, without a label,
    // and its query fails.
    test::ScratchDir dir;
    {
        // The directory "gone" is never created inside the scratch directory. The inner block ends
        // the definition before the checks that expect the letter to have vanished.
        SubstDrive subst(letter, (dir.path() / L"gone").wstring());
        ASSERT_TRUE(subst.defined());
        EXPECT_TRUE(catalog->changed());
        const auto with = catalog->entries();
        EXPECT_FALSE(catalog->changed());
        EXPECT_EQ(with.size(), before.size() + 1);
        EXPECT_NE(std::find(with.begin(), with.end(), drive), with.end());
        DiskFigures figures;
        EXPECT_FALSE(makeDiskSpaceSource()->query(drive + "\\", figures));
    }
    EXPECT_TRUE(catalog->changed());
    // The whole list is compared, so the other drives must have kept their texts and their order
    // too.
    EXPECT_EQ(catalog->entries(), before);
}

} // namespace
} // namespace vistrel
