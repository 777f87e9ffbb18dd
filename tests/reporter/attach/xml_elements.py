#!/usr/bin/env python3
"""Parses an XML document with Python's parser and prints every element, depth first, as its
path from the root and its attributes in document order as JSON, one element a line.
Attribute texts are turned back from the character references of single bytes into UTF-8."""
import json
import sys
import xml.etree.ElementTree as ElementTree


def text(value):
    try:
        return value.encode("latin-1").decode("utf-8")
    except (UnicodeEncodeError, UnicodeDecodeError):
        return value


def walk(element, path):
    path = f"{path}/{element.tag}" if path else element.tag
    attributes = [[name, text(value)] for name, value in element.attrib.items()]
    print(path, json.dumps(attributes, ensure_ascii=False))
    for child in element:
        walk(child, path)


walk(ElementTree.parse(sys.argv[1]).getroot(), "")
