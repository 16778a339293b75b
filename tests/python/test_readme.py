"""The README's notebook example runs as written, on a run and record files of its own."""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))


def test_the_readme_example_runs(made, tmp_path, monkeypatch):
    with open(os.path.join(HERE, "..", "..", "README.md")) as readme:
        text = readme.read()
    section = text[text.index("## From Python"):]
    example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    records = sorted(made["folder"].iterdir())
    (tmp_path / "records").mkdir()
    for record in records[:3]:
        (tmp_path / "records" / record.name).write_bytes(record.read_bytes())
    (tmp_path / "more.rec").write_bytes(records[4].read_bytes())
    os.link(made["timed"], tmp_path / "run.h5")
    monkeypatch.chdir(tmp_path)
    example = example.replace('records="100:200"', 'records="5:10"')
    scope = {}
    exec(compile(example, "README.md", "exec"), scope)
    assert scope["means"].shape == (7,) and len(scope["folder"]) == 4 * 64
    assert scope["picture"].shape == (480, 640, 3)
