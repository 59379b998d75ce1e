#include "settings/settings_store.h"

#include "settings/drive_text.h"
#include "settings/number_text.h"
#include "settings/record_map.h"
#include "settings/settings_error.h"
#include "settings/settings_file.h"

#include <exception>
#include <string_view>

namespace vistrel {

namespace {

constexpr int kRows = 4;

// Runs one record's step, naming the record in any failure. Errors of the file layer already
// name it and pass unchanged; they are raised outside these steps.
template <typename Step>
auto annotated(const char* action, const std::string& path, int record, Step&& step) {
    try {
        return step();
    } catch (const std::exception& error) {
        std::throw_with_nested(SettingsError(std::string("Cannot ") + action + " record " +
                                             std::to_string(record) + " of the settings file \"" +
                                             path + "\": " + error.what()));
    }
}

} // namespace

void loadSettings(const std::string& path, SettingsTarget& target) {
    SettingsFile file;
    file.open(path);
    // Each record is read just before it is applied, so a failure leaves the later ones unread.
    const auto apply = [&](int record, auto&& use) {
        const std::string text = file.readRecord(record);
        annotated("load", path, record, [&] { use(text); });
    };
    for (int row = 1; row <= kRows; ++row) {
        apply(records::drive(row), [&](const std::string& text) { target.selectDrive(row, text); });
    }
    for (int row = 1; row <= kRows; ++row) {
        apply(records::threshold(row), [&](const std::string& text) {
            target.setThreshold(row, toInt64(numberValue(text)));
        });
    }
    apply(records::kHeight,
          [&](const std::string& text) { target.setWindowHeight(toSingle(numberValue(text))); });
    apply(records::kWidth,
          [&](const std::string& text) { target.setWindowWidth(toSingle(numberValue(text))); });
    for (int row = 1; row <= kRows; ++row) {
        apply(records::beepBox(row),
              [&](const std::string& text) { target.setBeepBox(row, toInt16(numberValue(text))); });
    }
    apply(records::kMemoryInterval,
          [&](const std::string& text) { target.setMemoryInterval(toInt32(numberValue(text))); });
    apply(records::kDiskInterval, [&](const std::string& text) {
        target.setDiskInterval(toInt32(numberValue(text) * 1000.0));
    });
    file.close();
}

void recoverSettings(const std::string& path, const std::string& systemDrive,
                     SettingsTarget& target) {
    // The failed load closed its file on the way out, so there is nothing left open to close.
    SettingsFile file;
    file.open(path);
    for (int record = records::kFirst; record <= records::kLast; ++record) {
        file.writeRecord(record, records::defaultText(record, systemDrive));
    }
    file.close();
    loadSettings(path, target);
}

void saveSettings(const std::string& path, const std::string& systemDrive,
                  const SettingsTarget& target) {
    SettingsFile file;
    file.open(path);
    const auto store = [&](int record, auto&& textOf) {
        const std::string text = annotated("save", path, record, textOf);
        file.writeRecord(record, text);
    };
    for (int row = 1; row <= kRows; ++row) {
        store(records::drive(row),
              [&] { return storedDriveText(target.driveText(row), systemDrive); });
    }
    for (int row = 1; row <= kRows; ++row) {
        store(records::threshold(row), [&] { return numberText(target.threshold(row)); });
    }
    store(records::kHeight, [&] { return numberTextSingle(target.windowHeight()); });
    store(records::kWidth, [&] { return numberTextSingle(target.windowWidth()); });
    for (int row = 1; row <= kRows; ++row) {
        store(records::beepBox(row), [&] { return numberText(target.beepBox(row)); });
    }
    file.close();
}

std::string storedDriveText(const std::string& selection, const std::string& systemDrive) {
    if (selection.size() <= SettingsFile::kMaxTextSize) {
        return selection;
    }
    const std::string_view part = drivePart(selection);
    if (!part.empty() && part.size() <= SettingsFile::kMaxTextSize) {
        return std::string(part);
    }
    return systemDrive;
}

} // namespace vistrel
