#pragma once
// Logic of the top floor, which the higher floor may not include: an import
// that reports its progress in a window it is handed.
namespace top {
int ImportFile(int progressWindow);
}
