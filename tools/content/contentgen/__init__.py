"""Sample content generator: pictures, sounds, clips and records for all 52 weeks."""

# Bumped when the meaning of a recipe changes without its parameters changing.
GENERATOR_VERSION = 1
