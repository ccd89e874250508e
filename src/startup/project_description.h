#pragma once
// A station project described in readable lines, turned into the files the
// project editor would write. The demonstration elevator (demo/elevator.txt)
// is kept in this form.
//
// One statement per line; blank lines and lines starting with '#' are
// ignored. Words are separated by blanks; a text with blanks is written in
// double quotes. Positions and sizes on the mimic are twips (15 to a pixel).
//
//   project <name> [routes=<n>]   first statement: a minimal station of that
//                                 name (see MinimalStationProject)
//   station <n>                   station number
//   splash "<title>" "<site>" "<main window caption>"
//   tick <ms>                     main timer interval
//   capacity <511|767|1023>       slot capacity; before the first item
//   control "<header>" "<value>"  value line of a control.ini section
//   ini <file> <section> <key> "<value>"   key of an INI file in the DATA folder
//   text <file> "<line>"          line of a text file in the DATA folder, in order
//   workplace <n> label=<text> name="<text>"   route toolbar workplace 1..24
//   picture <file> size=<w>x<h> colour=<r>,<g>,<b>   picture file, pixels
//   line [colour=<r>,<g>,<b>] points=<x>,<y>;<x>,<y>[;...]
//                                 mimic line; lines are numbered 1, 2, ... in order
//   item <index> mode=<m> kind=<k> at=<left>,<top> [key=value ...]
//   route <n> items=<i>[:<position>],...
//                                 one stored variant of route n (1..routes),
//                                 its variants numbered 0, 1, ... in order;
//                                 the described items in flow order from the
//                                 source to the destination, each with its
//                                 position 0..3 (the flap outlet a route sets)
//   binblock "<name>" users=<i>,...   bin block of the silo selections i, ...;
//                                 blocks are numbered 0, 1, ... in order
//   silo "<name>" at=<x>,<y> [shape=<0..3>] [trolley=<code>] [crop=<n>]
//        [weight=<kg>] [gate=<close>,<open>,<closed>,<opened> [gatetime=<s>]]
//                                 silo of the binblock before it, at twips of
//                                 the selection panel; gate rows are channel
//                                 addresses as in chan<k>=
//   silogroup <n> owner=<item>   silo group n (1..36) of <project>.syl, owned by
//                                 the silo system <item>, whose systemnum= is n
//   silocorps <section> number=<corps> silos=<silo>[*],... [row=<r>]
//        [codes=<code>,...] [names=<name>,...]
//                                 corps 0..2 of the silogroup before it: its
//                                 number, the silo numbers 0..99 of places 0, 1,
//                                 ... (0 an empty place, * the marker), their
//                                 row, tripper position codes and five-letter names
//   sensor <item> <slot> kind=<k> addr=<controller>.<card>.<channel> [flags=<n>] [name="..."]
//                                 sensor of slot 0..11 of an item (its first
//                                 address and the flags of state 0)
//
// Keys of an item (slot fields in brackets):
//   size=<w>x<h> (PicWidth, PicHeight)  name="..." (Name)  tech="..." (TechNum)
//   picture=<file> (PictureFile)  chan<k>=<controller>.<card>.<channel>[/<flags>]
//   (Chan(k), k = 0..11)  next=<i>,... (NextLinks)  prev=<n>,... (PrevLinks)
//   group=<i>,... (GroupLinks)  seq=<i>,... (SeqLinks)  asp=<i>,... (AspLinks)
//   lines=<line>,... (Lines)  system=<n> (GateSystem)  pos=<n> (PosCode)
//   systemnum=<n> (SystemNum)  reverse=<0|1>  zorder=<0|1>  flags=<n>
//   start=<s> (StartDelay)  stop=<s> (StopDelay)  time=<n> (TimeParam)
//   param600=<n>  param602=<n>  format=<n> (AnalogFormat)  scale=<x> (Scale)
//   bell=<n> (BellNum)  font=<points> (NoSwitchOff)  local=<n> (LocalControl)
//   source=<n> (DataSource)  terminal=<n> (TerminalKind: the kind, 0..4)  role=<n> (PointRole)
//   mask=<n> (ChanMask)  linked=<i> (LinkedEquip)  crop=<n> (CropIdx)
//   captionsize=<points> (CaptionFontSize)
//   savetop=<0|1> (SaveTopSilage; nothing kept yet: SavedBinBlock and
//   TopSilageSel -1)
//   modes=<m>,... (AuxParams: a humidifier's permitted modes, the first
//   one its configured mode)
//   automode=<n> (AutoMode; True = -1)
#include "startup/project_writer.h"

#include <QString>

namespace granary {

// Reads a description into `project`. False, with "line <n>: <reason>" in
// `error`, at the first statement that cannot be taken.
bool ReadProjectDescription(const QString& text, StationProject& project, QString* error = nullptr);

}  // namespace granary
