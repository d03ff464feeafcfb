#!/usr/bin/env python3
"""Whether the AppStream metadata says everything in one more language: the name,
the summary, each screenshot's caption, and each paragraph and list item of the
application's description, each followed by its translation (xml:lang=LANG).
The releases' notes stay English. Names every text left untranslated.
    check-metainfo-translated.py METAINFO LANG"""
import sys
import xml.etree.ElementTree as ET

LANG_ATTR = "{http://www.w3.org/XML/1998/namespace}lang"


def text_of(element):
    return " ".join("".join(element.itertext()).split())


def untranslated(parent, tags, language):
    """The texts among `parent`'s children of the given tags that no translation
    into `language` of the same tag follows before the next English one."""
    missing = []
    children = [c for c in parent if c.tag in tags]
    for i, child in enumerate(children):
        if child.get(LANG_ATTR) is not None:
            continue
        translated = False
        for later in children[i + 1:]:
            lang = later.get(LANG_ATTR)
            if lang is None:
                break
            if lang == language and later.tag == child.tag and text_of(later):
                translated = True
        if not translated:
            missing.append(f"<{child.tag}> {text_of(child)!r}")
    return missing


def main():
    path, language = sys.argv[1], sys.argv[2]
    component = ET.parse(path).getroot()
    missing = untranslated(component, {"name", "summary"}, language)
    for screenshot in component.iter("screenshot"):
        missing += untranslated(screenshot, {"caption"}, language)
    description = component.find("description")
    if description is None:
        missing.append("<description> (none)")
    else:
        missing += untranslated(description, {"p"}, language)
        for items in description:
            if items.tag in ("ul", "ol"):
                missing += untranslated(items, {"li"}, language)
    if missing:
        print(f"FAIL: {path} has no {language} text (xml:lang=\"{language}\") after:")
        for text in missing:
            print("  " + text)
        return 1
    print(f"PASS: every text of {path} is also in {language}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
