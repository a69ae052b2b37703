/*
 * Defines the picture accessors through one macro, each a single call that passes the accessor's
 * own name to platform::picture as text.
 */
#include "app/pictures.h"

#include "platform/picture_files.h"

namespace Pictures {

// Each accessor reads the file named exactly after it.
#define VELORIN_PICTURE(name) \
    QPixmap name() { return platform::picture(QStringLiteral(#name)); }

// The # operator turns the entry's exact spelling, case included, into the lookup string, so
// renaming an entry also changes the picture it asks for.
VELORIN_PICTURE(brwsicon)
VELORIN_PICTURE(fileic1)
VELORIN_PICTURE(fileic2)
VELORIN_PICTURE(mgb2new2)
VELORIN_PICTURE(stpic2)
VELORIN_PICTURE(bkicn2)
VELORIN_PICTURE(bkicn21)
VELORIN_PICTURE(wctnew)
VELORIN_PICTURE(ne7new)
VELORIN_PICTURE(leftarrow2)
VELORIN_PICTURE(rightarrow1)
VELORIN_PICTURE(A_small)
VELORIN_PICTURE(A_large)
VELORIN_PICTURE(A_small1)
VELORIN_PICTURE(A_large1)
VELORIN_PICTURE(leftarrow3)
VELORIN_PICTURE(rightarrow2)
VELORIN_PICTURE(neticon)
VELORIN_PICTURE(neticon1)
VELORIN_PICTURE(neticon3)
VELORIN_PICTURE(sy7new2)
VELORIN_PICTURE(fxicalf2)
VELORIN_PICTURE(fxicalf21)
VELORIN_PICTURE(preficon3)
VELORIN_PICTURE(chibi_iconyou_edt_bookmark2_200x200)

#undef VELORIN_PICTURE

}  // namespace Pictures
