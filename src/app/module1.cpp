#include "app/module1.h"
