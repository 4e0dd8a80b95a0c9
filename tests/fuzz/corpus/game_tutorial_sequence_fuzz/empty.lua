lessons = {}
