#pragma once
// Base of the small value objects that components attach to their items (grid cells and the
// like): they can copy themselves from another object of a kind they know.

class TPersistent {
 public:
  virtual ~TPersistent() = default;
  // Copies Source into this object. The base knows no kind, so it asks Source to copy itself
  // into this one; when neither side knows the other, nothing changes.
  virtual void Assign(const TPersistent* Source) {
    if (Source) Source->AssignTo(this);
  }

 protected:
  virtual void AssignTo(TPersistent* /*Dest*/) const {}
};
