#pragma once
// The program's 25 pictures. Each accessor opens "<name>.png" from the
// resources folder on first use and keeps it for the run; a file that does
// not open gives a null pixmap and is tried again on the next call.

#include <QPixmap>

namespace Pictures {

QPixmap brwsicon();
QPixmap fileic1();
QPixmap fileic2();
QPixmap mgb2new2();
QPixmap stpic2();
QPixmap bkicn2();
QPixmap bkicn21();
QPixmap wctnew();
QPixmap ne7new();
QPixmap leftarrow2();
QPixmap rightarrow1();
QPixmap A_small();
QPixmap A_large();
QPixmap A_small1();
QPixmap A_large1();
QPixmap leftarrow3();
QPixmap rightarrow2();
QPixmap neticon();
QPixmap neticon1();
QPixmap neticon3();
QPixmap sy7new2();
QPixmap fxicalf2();
QPixmap fxicalf21();
QPixmap preficon3();
QPixmap chibi_iconyou_edt_bookmark2_200x200();

}  // namespace Pictures
