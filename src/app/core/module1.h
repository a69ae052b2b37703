#pragma once
// The program's shared state: 41 globals that live for the whole run, all
// plain values but the main text's busy flag, which only its holds write.
// Every property starts at 0, false, the empty string or none; App's Open
// event gives them their start values, and the preferences file holds the
// settings and bounds marked "persisted". Strings are byte strings.
//
// Properties marked "kept" belong to the program's shared state by name,
// but nothing decides anything from them (see each).

#include "platform/core/busy_flag.h"

#include <QByteArray>

#include <cstdint>

class Thread1;

namespace Module1 {

using Integer = std::int64_t;

// Window-closed flags: true while the window is not open.
inline bool neww = false;       // the main window
inline bool newc = false;       // the log window
inline bool brwserOPN = false;  // the HTML viewer window
inline bool newabut = false;    // the about dialog

// Bounds (Top, Left, Width, Height) of the main, log and HTML viewer windows,
// persisted; and the base of default positions.
inline Integer tpw1 = 0, lfw1 = 0, wdhw1 = 0, hgtw1 = 0;
inline Integer tplo1 = 0, lflo1 = 0, wdlo1 = 0, hglo1 = 0;
inline Integer tpBRW1 = 0, lfBRW1 = 0, wdBRW1 = 0, hgBRW1 = 0;
inline Integer sc_wdd = 0;  // half the main screen's width, at least 320

// Settings.
inline bool c_lg = false;         // logging on; persisted
inline QByteArray fn_defs;        // font name, "System": the design font; persisted
inline Integer fn_dfsz = 0;       // text-size choice; persisted
inline Integer encode_numbr = 0;  // chosen encoding row, 1..97; persisted
inline Integer zlsz = 0;          // log size limit in bytes; persisted
inline Integer brwsmode = 0;      // renderer chosen in the preferences: 0 native, 1 WebKit
inline Integer fcs_lg = 0;        // log window page: 0 Network, 1 System

// Busy and task state of the main window.
// Busy: a command under way has taken the main text, a rewrite until its
// hand-back. Only the command's hold writes it: rrn.take() gives one while
// no other command holds it.
inline platform::BusyFlag rrn;
inline bool rrnHTML = false;     // the HTML tab loads a typed address
inline Integer rewritemode = 0;  // 0 none, 1 LAST_MODIFIED, 2 ADD_DATE, 3 Replace, 4 Delete All Tags;
                                 // written as the tasks run, never read back to decide
inline Integer clowd_n = 0;      // 5 while the main window asks whether to close
inline Integer tochuu = 0;       // 1-based resume position of the hidden find-next

// The date rewrite. The main window owns the worker and keeps its result
// until the hand-back; these follow what happens.
inline Integer kakikae_suu = 0;   // values rewritten; -1 after Stop, -2 where the rewrite failed
inline bool userstop = false;     // Stop was pressed
inline Thread1* trdID = nullptr;  // the running worker, or none

// Log texts.
inline QByteArray Log_hozE;  // System log while the log window is closed
inline QByteArray Log_hozN;  // Network log while the log window is closed
inline QByteArray log_kaig;  // log entry terminator
inline Integer u_edtp = 0;   // terminator selector: 1 LF, 2 CR LF, else CR; nothing writes it

// Kept: written where the program writes them; nothing decides anything by
// them (the start copies c_fldgo into relfgo, and that is all it is read for).
inline Integer alrtw = 0;
inline bool c_fldgo = false;
inline bool relfgo = false;
inline Integer enfocus = 0;    // the main window's last focused field
inline Integer threadidd = 0;  // the rewrite worker's id

}  // namespace Module1
