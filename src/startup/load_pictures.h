#pragma once
// The plant model build: the plan file <ProjectBase>.pln11 becomes the
// equipment table and the mimic elements.
#include <QString>
#include <functional>

namespace granary {

class DialogService;
struct MimicElements;
struct Settings;
struct Tables;

// One line for the station's daily text log (the start-up hands it on with the time).
using LogSink = std::function<void(const QString& line)>;

// What the plan load got done, for the start-up sequence and the tests.
struct PlantModelLoad
{
    bool HeaderAccepted = false;  // the tables are sized by the plan header
    bool SlotsRead = false;  // the plan holds equipment and its slots were read
    // Every slot was handled and the captions drawn: the caller unloads the
    // splash window now (a plan without equipment leaves that to others).
    bool Completed = false;
    int ElementsCreated = 0;
    int ElementsSkipped = 0;  // slots in use that got no element, each with a log line
};

// `LoadPictures`: reads the plan header of `fileName`, sizes the equipment,
// run-state, sensor and mimic-line tables and the element table `mimic` by
// it, reads the slots into `tables.Equip` and creates the mimic element of
// every slot in use by its `Mode` (within a mode by its `PictureType`), then
// draws the captions.
//
// - A header the station cannot use (a capacity code it does not know, a
//   value beyond 16 bits) is refused: its text is shown through `dialogs`
//   without waiting and logged, no slot is read.
// - A plan file shorter than its header's capacity: the slots past its end
//   stay empty (one log line names them); the rest of the plant loads.
// - A slot whose mode names no element, a mode-12 slot of a kind without a
//   pulse element, a picture name that would leave the picture folder, or a
//   picture file that is missing: that element is skipped with a log line.
// - A missing plan file reads as an all-zero header: default tables, no equipment.
// - A plan that holds no equipment (an empty file, a header saying so) is
//   shown once through `dialogs` as a warning and logged.
//
// `programFolder` (absolute) receives NameEquip.xml when the controller table
// asks for the run-time export. Settings used: BmpPath (pictures),
// ProjectName, CropControlEnabled (bunker tool tips).
//
// `createDevice` makes the process-device object of a slot of mode 130 or
// 131 (its mode, index and place on the mimic), in ascending index order.
// `beforeRecords` runs once the header says a plan is present, before the
// first record is read (the device settings, which the device objects read).
using DeviceCreator = std::function<void(int kind, int index, qint32 left, qint32 top)>;
PlantModelLoad LoadPictures(const QString& fileName, Tables& tables, const Settings& settings,
    const QString& programFolder, MimicElements& mimic, DialogService& dialogs, const LogSink& log,
    const DeviceCreator& createDevice = {}, const std::function<void()>& beforeRecords = {});

}  // namespace granary
