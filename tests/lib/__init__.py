"""What the tests share: the runners, the media they make, the PE reader."""
