#pragma once
// The program's shared state: 42 plain globals that live for the whole run.
// Every property starts at 0, false, the empty string or none; App's Open
// event gives them their start values. Strings are byte strings.

#include <QByteArray>

#include <cstdint>
#include <memory>

class Thread1;

namespace Module1 {

using Integer = std::int64_t;

// Declaration order is the program's own; keep it.
inline Integer alrtw = 0;
inline bool brwserOPN = false;  // HTML viewer window closed
inline Integer brwsmode = 0;    // renderer chosen in the preferences: 0 native, 1 WebKit
inline bool c_fldgo = false;
inline bool c_lg = false;         // logging on
inline Integer clowd_n = 0;       // 5 while the main window asks whether to close
inline Integer encode_numbr = 0;  // chosen encoding row, 1..97
inline Integer enfocus = 0;
inline Integer fcs_lg = 0;   // log window page: 0 Network, 1 System
inline QByteArray fn_defs;   // font name; "System" keeps the design font
inline Integer fn_dfsz = 0;  // text-size choice
inline Integer hgBRW1 = 0;
inline Integer hglo1 = 0;
inline Integer hgtw1 = 0;
inline Integer kakikae_suu = 0;  // values rewritten; -1 after Stop
inline Integer lfBRW1 = 0;
inline Integer lflo1 = 0;
inline Integer lfw1 = 0;
inline QByteArray Log_hozE;   // System log while the log window is closed
inline QByteArray Log_hozN;   // Network log while the log window is closed
inline QByteArray log_kaig;   // log entry terminator
inline bool newabut = false;  // about dialog closed
inline bool newc = false;     // log window closed
inline bool neww = false;     // main window closed
inline bool relfgo = false;
inline Integer rewritemode = 0;  // 0 none, 1 LAST_MODIFIED, 2 ADD_DATE, 3 Replace, 4 Delete All Tags
inline bool rrn = false;         // busy: another task runs on the main text
inline bool rrnHTML = false;
inline Integer sc_wdd = 0;  // half the main screen's width, at least 320
inline Integer threadidd = 0;
inline QByteArray tmp_copy_okurlk;  // text handed to and back from the rewrite worker
inline Integer tochuu = 0;          // 1-based resume position of the hidden find-next
inline Integer tpBRW1 = 0;
inline Integer tplo1 = 0;
inline Integer tpw1 = 0;
inline std::shared_ptr<Thread1> trdID;  // the running rewrite worker, or none
inline Integer u_edtp = 0;
inline bool userstop = false;
inline Integer wdBRW1 = 0;
inline Integer wdhw1 = 0;
inline Integer wdlo1 = 0;
inline Integer zlsz = 0;

}  // namespace Module1
