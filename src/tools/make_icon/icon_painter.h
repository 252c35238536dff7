#pragma once
// Tessavane's application icon: a stack of document layers on a blue tile,
// flattened into one picture (the badge in the corner), drawn with vectors so
// every size is sharp.
#include <QImage>

namespace make_icon {

// The icon, `size` pixels square, with a transparent background.
QImage paintIcon(int size);

}  // namespace make_icon
