// Reads one BMFont text descriptor with parse-bmfont-ascii and prints what the parser made of it
// as JSON, so the test can check the consumer's view of the file.
import { readFileSync } from "node:fs";
import parse from "parse-bmfont-ascii";

process.stdout.write(JSON.stringify(parse(readFileSync(process.argv[2]))));
