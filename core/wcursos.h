// The wait cursor that long operations show around a server request or a
// long query. The setters act on the screen only and use no state of the
// object; the destructor puts back the cursor that was current when the
// object was created, so a failure in the middle still restores it.
#ifndef CORE_WCURSOS_H
#define CORE_WCURSOS_H

constexpr int crDefault = 0;
constexpr int crHourGlass = -11;

class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

  static void CursorEspera();
  static void CursorPadrao();
  static void DefinirCursor(int cursor);

 private:
  int anterior_;
};

// Hourglass for the life of the object, default cursor afterwards.
class TCursorEspera {
 public:
  TCursorEspera() { TWaitCursor::CursorEspera(); }
  ~TCursorEspera() { TWaitCursor::CursorPadrao(); }
  TCursorEspera(const TCursorEspera&) = delete;
  TCursorEspera& operator=(const TCursorEspera&) = delete;
};

#endif
