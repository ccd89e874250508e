#!/usr/bin/env python3
"""Fails when an event handler of a control is reached by nothing.

Usage: check_event_handlers.py SRC_DIR

A handler is a function or member named <control>_<Event> (Click, DblClick,
MouseDown, MouseUp, KeyDown, KeyUp, KeyPress, Change, Scroll, ButtonClick,
Validate, LostFocus, GotFocus, Resize). Each must be called, connected or
emitted somewhere in SRC_DIR besides its own declaration and definition: a
handler that no widget, signal or other code reaches leaves its control dead
on the screen, however well the handler itself is tested.

What counts as a use: a call (`picks.lblNet_Click()`, `logic_->cmdOK_Click()`,
`Form_Resize()` in a member), a member pointer (`&frmFoo::cmdOK_Click`), a
`Q_EMIT` of a signal so named. An occurrence right after a type (`void
cmdOK_Click();`, `void frmFoo::cmdOK_Click()`, a function-valued member
`std::function<void()> cmdOK_Click;`) declares or defines it.

Handlers are told apart by their class: the class named in a definition
`frmFoo::cmdOK_Click` or the class whose body declares it; functions outside
any class are one member of a class of their own. A use names its class when
it is qualified (`&frmFoo::cmdOK_Click`), when it is an unqualified call in a
member of that class, or when its receiver is declared in the same file with
that class as its type (`frmFoo* form`, `frmFoo form_`, `std::unique_ptr<frmFoo>
form_`). A use whose class cannot be told counts for every handler of that
name.
"""
import os
import re
import sys

EVENTS = ["Click", "DblClick", "MouseDown", "MouseUp", "KeyDown", "KeyUp", "KeyPress", "Change",
          "Scroll", "ButtonClick", "Validate", "LostFocus", "GotFocus", "Resize"]
HANDLER = re.compile(r"\b(\w+_(?:" + "|".join(EVENTS) + r"))\b")
# Words that may stand right before a use; any other word there is a type.
NOT_TYPES = {"return", "Q_EMIT", "emit", "else", "case", "throw", "new", "delete", "co_return",
             "co_await", "co_yield", "sizeof", "do", "not", "and", "or"}
CLASS_HEAD = re.compile(r"\b(?:class|struct)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::[^;{]*)?\{")
MEMBER_DEF = re.compile(r"\b(\w+)\s*::\s*~?\w+\s*\([^;{]*\)[^;{]*\{")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def blank(match):
    return re.sub(r"[^\n]", " ", match.group(0))


def strip(text):
    """The text with comments and literals blanked, line breaks kept."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\((?:.|\n)*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                         re.S)
    return pattern.sub(blank, text)


def line_of(text, at):
    return text.count("\n", 0, at) + 1


def matching_brace(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def scopes(text):
    """(start, end, class, "body" or "member") of each class body and each member function body."""
    found = []
    for m in CLASS_HEAD.finditer(text):
        open_at = m.end() - 1
        found.append((open_at, matching_brace(text, open_at), m.group(1), "body"))
    for m in MEMBER_DEF.finditer(text):
        open_at = m.end() - 1
        found.append((open_at, matching_brace(text, open_at), m.group(1), "member"))
    return found


def enclosing(scope_list, at, kind=None):
    best = None
    for start, end, name, what in scope_list:
        if start < at < end and (kind is None or what == kind):
            if best is None or start > best[0]:
                best = (start, name)
    return best[1] if best else None


def classify(text, start):
    """How the name at `start` stands: ("decl" or "use", the class or namespace
    it is qualified with, the object it is called on)."""
    qualifier = None
    j = start
    while j > 0 and text[j - 1].isspace():
        j -= 1
    if text[j - 2:j] == "::":
        k = j - 2
        while k > 0 and text[k - 1].isspace():
            k -= 1
        q_end = k
        while k > 0 and (text[k - 1].isalnum() or text[k - 1] == "_"):
            k -= 1
        qualifier = text[k:q_end] or None
        j = k
        while j > 0 and text[j - 1].isspace():
            j -= 1
    before = text[j - 1] if j > 0 else ""
    receiver = None
    if before == "." or text[j - 2:j] == "->":
        end = j - (1 if before == "." else 2)
        while end > 0 and text[end - 1].isspace():
            end -= 1
        k = end
        while k > 0 and (text[k - 1].isalnum() or text[k - 1] == "_"):
            k -= 1
        receiver = text[k:end] or None
        return "use", qualifier, receiver
    if before.isalnum() or before == "_" or before == ">":
        k = j
        while k > 0 and (text[k - 1].isalnum() or text[k - 1] == "_"):
            k -= 1
        if text[k:j] in NOT_TYPES:
            return "use", qualifier, None
        return "decl", qualifier, None
    if before in "*&" and qualifier is None:
        # `Foo* name(` or `Foo& name(` declares; `&name` after an operator uses.
        k = j - 1
        while k > 0 and text[k - 1].isspace():
            k -= 1
        prev = text[k - 1] if k > 0 else ""
        if prev.isalnum() or prev == "_" or prev == ">":
            word_end = k
            while k > 0 and (text[k - 1].isalnum() or text[k - 1] == "_"):
                k -= 1
            if text[k:word_end] not in NOT_TYPES:
                return "decl", qualifier, None
    return "use", qualifier, None


def receiver_classes(texts, receiver, candidates):
    """The candidate classes the receiver is declared as in the first of
    `texts` (nearest scope first) that declares it as any of them."""
    for text in texts:
        found = set()
        for cls in candidates:
            if cls is None:
                continue
            decl = re.compile(r"\b" + re.escape(cls) + r"\b\s*[>*&\s]*(?:const\s*[*&]?\s*)?\b"
                              + re.escape(receiver) + r"\b")
            if decl.search(text):
                found.add(cls)
        if found:
            return found
    return set()


def body_of(scope_list, text, name, kind):
    return [text[start:end] for start, end, scope, what in scope_list if scope == name and what == kind]


def scan(src):
    files = []
    for root, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    files.append((os.path.relpath(path, src).replace(os.sep, "/"), strip(source.read())))
    namespaces = set()
    for _, text in files:
        namespaces.update(re.findall(r"\bnamespace\s+(\w+)", text))
    handlers = {}  # (class or None, name) -> where it is first declared or defined
    uses = []  # every other occurrence, with what tells its class
    scope_lists = {}
    for rel, text in files:
        scope_list = scope_lists[rel] = scopes(text)
        for m in HANDLER.finditer(text):
            name = m.group(1)
            kind, qualifier, receiver = classify(text, m.start())
            if qualifier in namespaces:
                qualifier = None
                # A function of a namespace: one of its own, outside the classes.
                if kind == "decl":
                    handlers.setdefault((None, name), f"{rel}:{line_of(text, m.start())}")
                    continue
                uses.append((rel, text, scope_list, m.start(), name, None, None, True))
                continue
            if kind == "decl":
                cls = qualifier or enclosing(scope_list, m.start(), "body")
                handlers.setdefault((cls, name), f"{rel}:{line_of(text, m.start())}")
            else:
                uses.append((rel, text, scope_list, m.start(), name, qualifier, receiver, False))
    texts = dict(files)
    used = set()
    by_name = {}
    for cls, name in handlers:
        by_name.setdefault(name, []).append(cls)
    for rel, text, scope_list, at, name, qualifier, receiver, free in uses:
        candidates = by_name.get(name, [])
        if free and None in candidates:
            used.add((None, name))
            continue
        if qualifier is not None and qualifier in candidates:
            used.add((qualifier, name))
            continue
        cls = None
        if receiver is None:
            cls = enclosing(scope_list, at, "member") or enclosing(scope_list, at, "body")
            if cls not in candidates:
                cls = None
        else:
            # The receiver as the enclosing function, its class or the file
            # (with the header beside it) declares it.
            header_rel = os.path.splitext(rel)[0] + ".h"
            header = texts.get(header_rel, "")
            near = []
            inner = max(((s, e) for s, e, _, _ in scope_list if s < at < e), default=None)
            if inner:
                near.append(text[inner[0]:at])
            owner = enclosing(scope_list, at, "member") or enclosing(scope_list, at, "body")
            if owner:
                near.append("\n".join(body_of(scope_list, text, owner, "body")
                                      + body_of(scope_lists.get(header_rel, []), header, owner, "body")))
            near.append(text + "\n" + header)
            matched = receiver_classes(near, receiver, candidates)
            if matched:
                used.update((c, name) for c in matched)
                continue
        if cls is not None:
            used.add((cls, name))
        else:
            used.update((c, name) for c in candidates)
    return handlers, used


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    handlers, used = scan(sys.argv[1])
    dead = sorted((place, cls, name) for (cls, name), place in handlers.items() if (cls, name) not in used)
    for place, cls, name in dead:
        owner = f"{cls}::" if cls else ""
        print(f"{place}: {owner}{name} is reached by no control: nothing calls, connects or emits it")
    if dead:
        return 1
    print(f"{len(handlers)} event handlers, each reached")
    return 0


if __name__ == "__main__":
    sys.exit(main())
