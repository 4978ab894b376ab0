#include "import/XmlGameImport.h"
